// The participants row of the caption window's status row during a group meeting: one dot per speaker in the
// speaker's colour with the speaker's name, shown once two voices are heard; the one talking now pulses. A
// click renames a speaker in place; a right-click, a long press or the context-menu key asks whether the
// speaker is really another one and merges the two labels. Names and merges live in the page's memory for the
// meeting; the caption window's callbacks pass them on to the session.
"use strict";

const PRESS_MS = 550; // a press held this long asks to merge
const NAME_MAX = 40; // the longest typed name
const CROWDED_AT = 4; // from this many speakers only the dots show

// participantsOrder: the labels to show: those heard, without 0, empty values and those merged away, oldest
// (lowest) first, each once.
function participantsOrder(heard, merged) {
  const gone = new Set(Array.from(merged || [], Number));
  const out = new Set();
  for (const value of heard || []) {
    const label = Number(value);
    if (Number.isInteger(label) && label > 0 && !gone.has(label)) out.add(label);
  }
  return Array.from(out).sort((a, b) => a - b);
}

// participantsHtml: one button per label in list order: its colour, the tooltip with its name, a dot and the
// escaped name; the talking label's button is marked.
function participantsHtml(list, talking, nameOf, colourOf, esc, t) {
  return list
    .map((label) => {
      const name = nameOf(label);
      const cls = "p-speaker" + (label === talking ? " talking" : "");
      return (
        '<button type="button" class="' + cls + '" data-speaker="' + label + '" style="--speaker: ' +
        esc(colourOf(label)) + '" title="' + esc(t("captions.participants.tip", { name })) + '">' +
        '<span class="p-dot" aria-hidden="true"></span><span class="p-name">' + esc(name) + "</span></button>"
      );
    })
    .join("");
}

// mergeChoices: every other label of the list by its name (id: the label as text), then Cancel (id "").
function mergeChoices(label, list, nameOf, t) {
  const choices = list.filter((other) => other !== label).map((other) => ({ id: String(other), label: nameOf(other) }));
  choices.push({ id: "", label: t("captions.participants.cancel") });
  return choices;
}

// mountParticipants: draws the row into `row`. `ctx`: t, esc, nameOf, colourOf, rename(label, name) (the
// trimmed name, "" to drop it), merge(retired, kept), ask({title, text, choices, dismiss}) resolving to the
// chosen id, and the timer functions setTimer/clearTimer (the window's by default). Returns render(state)
// with state {list, talking} and editing().
function mountParticipants(row, ctx) {
  needHooks(ctx, ["t", "esc", "nameOf", "colourOf", "rename", "merge", "ask"], "mountParticipants", ["setTimer", "clearTimer"]);
  const doc = row.ownerDocument;
  const setTimer = ctx.setTimer || ((fn, ms) => setTimeout(fn, ms));
  const clearTimer = ctx.clearTimer || ((id) => clearTimeout(id));
  let state = { list: [], talking: 0 };
  let field = null; // the label being renamed
  let pressTimer = null;
  let pressFired = false;

  const numbered = (label) => ctx.t("captions.speakers.label", { n: label });

  // The row's buttons as last written, with no one talking; null once something else was put in their place.
  let written = null;

  // draw: the buttons are written again only when who is heard or their names or colours changed. Who talks
  // changes with every turn of the meeting: then only the mark moves, and a button keeps its focus and a press.
  function draw() {
    const list = state.list || [];
    row.hidden = list.length < 2;
    row.classList.toggle("crowded", list.length >= CROWDED_AT);
    const html = row.hidden ? "" : participantsHtml(list, 0, ctx.nameOf, ctx.colourOf, ctx.esc, ctx.t);
    if (html !== written) {
      row.innerHTML = html;
      written = html;
    }
    for (const button of row.querySelectorAll("button[data-speaker]")) {
      button.classList.toggle("talking", Number(button.dataset.speaker) === state.talking);
    }
  }

  function render(next) {
    state = { list: (next && next.list) || [], talking: (next && next.talking) || 0 };
    if (field === null) draw(); // the row catches up when the typing ends
  }

  function rename(button, label) {
    const name = ctx.nameOf(label);
    const input = doc.createElement("input");
    input.type = "text";
    input.className = "p-rename";
    input.maxLength = NAME_MAX;
    input.value = name === numbered(label) ? "" : name;
    input.placeholder = numbered(label);
    input.setAttribute("aria-label", ctx.t("captions.participants.rename", { name }));
    field = label;
    let done = false;
    const finish = (keep) => {
      if (done) return;
      done = true;
      field = null;
      if (keep) ctx.rename(label, input.value.trim());
      draw();
    };
    input.addEventListener("keydown", (e) => {
      if (e.key === "Enter") {
        e.preventDefault();
        finish(true);
      } else if (e.key === "Escape") {
        e.preventDefault();
        e.stopPropagation();
        finish(false);
      }
    });
    input.addEventListener("blur", () => finish(true));
    button.replaceWith(input);
    written = null;
    input.focus();
  }

  function askMerge(label) {
    const list = state.list || [];
    if (list.length < 2 || !list.includes(label)) return;
    const name = ctx.nameOf(label);
    Promise.resolve(
      ctx.ask({
        title: ctx.t("captions.participants.merge_title", { name }),
        text: ctx.t("captions.participants.merge_body"),
        choices: mergeChoices(label, list, ctx.nameOf, ctx.t),
        dismiss: "",
      })
    ).then((chosen) => {
      const kept = Number(chosen);
      if (chosen && Number.isInteger(kept) && kept !== label) ctx.merge(label, kept);
    });
  }

  const speakerOf = (target) => {
    const button = target && target.closest ? target.closest("button[data-speaker]") : null;
    return button && row.contains(button) ? button : null;
  };
  const stopPress = () => {
    if (pressTimer !== null) clearTimer(pressTimer);
    pressTimer = null;
  };

  row.addEventListener("click", (e) => {
    const button = speakerOf(e.target);
    if (!button) return;
    if (pressFired) {
      pressFired = false; // the click that ends a long press
      return;
    }
    rename(button, Number(button.dataset.speaker));
  });
  row.addEventListener("contextmenu", (e) => {
    const button = speakerOf(e.target);
    if (!button) return;
    e.preventDefault();
    askMerge(Number(button.dataset.speaker));
  });
  row.addEventListener("pointerdown", (e) => {
    const button = speakerOf(e.target);
    if (!button || e.button !== 0) return;
    stopPress();
    pressFired = false;
    const label = Number(button.dataset.speaker);
    pressTimer = setTimer(() => {
      pressTimer = null;
      pressFired = true;
      askMerge(label);
    }, PRESS_MS);
  });
  for (const type of ["pointerup", "pointercancel"]) row.addEventListener(type, stopPress);
  // Leaving the dot stops the press; moving onto its own parts does not.
  row.addEventListener("pointerout", (e) => {
    const button = speakerOf(e.target);
    if (button && !(e.relatedTarget && button.contains(e.relatedTarget))) stopPress();
  });

  return { render, editing: () => field !== null };
}
