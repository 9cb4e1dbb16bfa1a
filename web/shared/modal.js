// The program's own question dialog and toast: a question is a modal drawn inside the window it concerns, a
// result is a toast. No page uses the system's message boxes or the page's alert, confirm and prompt.
//
//   const answer = await appAsk({
//     title: t("settings.fields.saved_subtitles.confirm.title"),
//     body: t("settings.fields.saved_subtitles.confirm.sub"), cancel: "keep",
//     choices: [{ id: "go", label: t("settings.fields.saved_subtitles.confirm.go"), style: "danger" },
//               { id: "keep", label: t("settings.fields.saved_subtitles.confirm.cancel"), style: "" }],
//     room: { grow: (px) => invoke("menu_room", { open: true, height: px, modal: true }), shrink: () => ... },
//   });
//   appToast(t("settings.shortcuts.saved"));
//
// Only one modal is open per page: a second ask brings the first forward and answers its `cancel` at once.
"use strict";

// modalHtml: the modal's inner markup, every text through `escape`; the primary (first choice) first.
function modalHtml(request, escape = esc) {
  const choices = request.choices || [];
  let html = '<h2 class="app-modal-title" id="app-modal-title">' + escape(request.title) + "</h2>";
  if (request.body) html += '<p class="app-modal-body" id="app-modal-body">' + escape(request.body) + "</p>";
  html += '<div class="app-modal-btns' + (choices.length > 2 ? " stack" : "") + '">';
  for (const choice of choices) {
    const cls = "app-modal-btn" + (choice.style ? " " + escape(choice.style) : "");
    html += '<button type="button" class="' + cls + '" data-choice="' + escape(choice.id) + '">' + escape(choice.label) + "</button>";
  }
  return html + "</div>";
}

// modalTab: the index of the button Tab moves to from `at` among `count`; -1 without buttons.
function modalTab(at, count, back) {
  if (count <= 0) return -1;
  if (at < 0) return back ? count - 1 : 0;
  return back ? (at - 1 + count) % count : (at + 1) % count;
}

// modalRoom: the whole pixels a window of `innerHeight` must grow for a modal of `height` with its margins.
function modalRoom(height, innerHeight, margin = 16) {
  return Math.max(0, Math.ceil(height + 2 * margin - innerHeight));
}

// The one open modal of this page: {dialog, answer, focus}.
let modalOpen = null;

// appAsk: asks the request's question; a promise of the chosen id (`cancel` for Escape or any other close).
function appAsk(request) {
  const doc = request.doc || document;
  if (modalOpen) {
    modalOpen.focus();
    return Promise.resolve(request.cancel);
  }
  const win = doc.defaultView;
  const dialog = doc.createElement("dialog");
  dialog.className = "app-modal";
  dialog.setAttribute("aria-labelledby", "app-modal-title");
  if (request.body) dialog.setAttribute("aria-describedby", "app-modal-body");
  dialog.innerHTML = modalHtml(request);
  const buttons = () => Array.from(dialog.querySelectorAll(".app-modal-btn"));
  const focus = function () {
    const list = buttons();
    const target = list.find((b) => b === doc.activeElement) || list[0];
    if (target) target.focus();
  };

  let need = 0;
  if (request.room) {
    dialog.style.visibility = "hidden";
    dialog.style.maxHeight = "none";
    doc.body.appendChild(dialog);
    dialog.setAttribute("open", "");
    need = modalRoom(dialog.getBoundingClientRect().height, win.innerHeight);
    dialog.removeAttribute("open");
    dialog.removeAttribute("style");
  }

  let settle;
  const answer = new Promise((resolve) => (settle = resolve));
  let answered = false;
  let grown = false;
  const entry = { dialog, answer, focus };
  modalOpen = entry;

  const shrink = function () {
    if (!grown) return;
    grown = false;
    try {
      Promise.resolve(request.room.shrink()).catch(function () {});
    } catch (e) {
      // the window stays as it is
    }
  };
  const finish = function (id) {
    if (answered) return;
    answered = true;
    if (modalOpen === entry) modalOpen = null;
    try {
      if (dialog.open) dialog.close();
    } catch (e) {
      // already closed
    }
    dialog.remove();
    shrink();
    settle(id);
  };

  for (const button of buttons()) button.addEventListener("click", () => finish(button.dataset.choice));
  dialog.addEventListener("cancel", function (e) {
    e.preventDefault();
    finish(request.cancel);
  });
  dialog.addEventListener("close", () => finish(request.cancel));
  dialog.addEventListener("keydown", function (e) {
    if (e.key === "Tab") {
      e.preventDefault();
      const list = buttons();
      const next = modalTab(list.indexOf(doc.activeElement), list.length, e.shiftKey);
      if (next >= 0) list[next].focus();
    } else if (e.key === "Enter" && !buttons().includes(doc.activeElement)) {
      e.preventDefault();
      const first = (request.choices || [])[0];
      if (first) finish(first.id);
    }
  });

  const show = function () {
    if (answered) return;
    if (!dialog.isConnected) doc.body.appendChild(dialog);
    if (typeof dialog.showModal === "function") dialog.showModal();
    else dialog.setAttribute("open", "");
    const first = buttons()[0];
    if (first) first.focus();
  };
  if (need === 0) {
    show();
  } else {
    let growing;
    try {
      growing = Promise.resolve(request.room.grow(need));
    } catch (e) {
      growing = Promise.resolve(false);
    }
    growing
      .then((ok) => ok === true, () => false)
      .then(function (ok) {
        grown = ok;
        if (answered) shrink();
        else show();
      });
  }
  return answer;
}

let modalToastTimer = null;

// appToast: shows `text` in the page's one toast for `ms` milliseconds; a new toast restarts the timer.
function appToast(text, { doc = document, ms = 4000 } = {}) {
  let element = doc.querySelector(".app-toast");
  if (!element) {
    element = doc.createElement("div");
    element.className = "app-toast";
    element.setAttribute("role", "status");
    doc.body.appendChild(element);
  }
  element.textContent = text;
  element.classList.add("on");
  clearTimeout(modalToastTimer);
  modalToastTimer = setTimeout(() => element.classList.remove("on"), ms);
  return element;
}
