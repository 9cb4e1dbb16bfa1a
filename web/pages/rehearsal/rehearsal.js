// The rehearsal window: the user describes a meeting and picks a practice language, answers the model's three
// questions one at a time, reads the feedback on each answer and ends with a recap. The core owns the session,
// its five minutes and the model; the page keeps only what it shows, follows the core's answers and refusals and
// the events "rehearsal-waiting" and "rehearsal-suspended", and shows its own text for every code: no text of the
// core or of the model ever reaches the page as markup. Loaded after the kit and the translation runtime.
//
//   const ctl = rehearsalController(invoke, () => performance.now());
//   ctl.start("Budget review", "en").then(draw);
"use strict";

const REHEARSAL_MS = 300000;
const REHEARSAL_ANSWER_CHARS = 3000;
const REHEARSAL_TICK_MS = 250;
const REHEARSAL_CODES = [
  "models-missing", "unsupported-language", "generation-failed", "malformed", "timeout", "expired", "model-busy",
  "model-unavailable", "desktop-only", "invalid-input", "stopped", "stale", "meeting-active",
];
// The refusals after which the core holds no session for the page any more.
const REHEARSAL_ENDING = ["stale", "expired", "meeting-active"];

// rehearsalError: the text key of a code; "rehearsal.errors.unavailable" for anything that is not one.
function rehearsalError(code) {
  return REHEARSAL_CODES.includes(code) ? "rehearsal.errors." + code : "rehearsal.errors.unavailable";
}

// rehearsalRefusal: the refusal record {code, id, generation} of a failed call (the core's rejection is the
// record's JSON text), or null for an error that carries none.
function rehearsalRefusal(error) {
  let value = error;
  if (typeof error === "string") {
    try {
      value = JSON.parse(error);
    } catch (e) {
      return null;
    }
  }
  return value && typeof value === "object" && typeof value.code === "string" ? value : null;
}

// rehearsalController: the page's state of a rehearsal over the command caller `call` and the millisecond clock
// `now`; `wallNow` gives the wall-clock milliseconds new session ids start from.
function rehearsalController(call, now = () => performance.now(), wallNow = () => Date.now()) {
  const state = { active: false, busy: false, waiting: false, result: null, error: null };
  const ctl = { epoch: 0, requestId: 0, id: 0, generation: 0, deadline: 0, state };

  function request(command, args, token) {
    const mine = ++ctl.requestId;
    state.busy = true;
    state.waiting = false;
    state.error = null;
    const current = () => token === ctl.epoch && mine === ctl.requestId;
    let sent;
    try {
      sent = Promise.resolve(call(command, args));
    } catch (e) {
      sent = Promise.reject(e);
    }
    return sent
      .then(
        (answer) => {
          if (!current() || !state.active) return;
          if (answer && Number.isSafeInteger(answer.generation)) ctl.generation = answer.generation;
          state.result = answer;
          const remaining = answer ? Number(answer.remaining) : NaN;
          if (Number.isFinite(remaining)) ctl.deadline = Math.min(ctl.deadline, now() + remaining * 1000);
        },
        (error) => {
          if (!current() || !state.active) return;
          const refusal = rehearsalRefusal(error);
          if (refusal && refusal.id === ctl.id && Number.isSafeInteger(refusal.generation)) {
            ctl.generation = refusal.generation;
          }
          state.error = refusal ? refusal.code : error && error.message ? error.message : String(error);
          if (REHEARSAL_ENDING.includes(state.error)) state.active = false;
        }
      )
      .then(() => {
        if (!current()) return;
        state.busy = false;
        state.waiting = false;
      });
  }

  ctl.start = (scenario, language) => {
    const token = ++ctl.epoch;
    ctl.generation = 1;
    ctl.id = Math.max(wallNow(), ctl.id + 1);
    ctl.deadline = now() + REHEARSAL_MS;
    state.active = true;
    state.result = null;
    state.error = null;
    return request("rehearsal_start", { id: ctl.id, scenario: String(scenario).trim(), language }, token);
  };

  // answer: sends the trimmed text; an empty or too long one is refused here. Nothing while busy or ended.
  ctl.answer = (text) => {
    if (state.busy || !state.active) return Promise.resolve();
    const trimmed = String(text).trim();
    if (!trimmed || [...trimmed].length > REHEARSAL_ANSWER_CHARS) {
      state.error = "invalid-input";
      return Promise.resolve();
    }
    ctl.generation += 1;
    return request("rehearsal_answer", { id: ctl.id, answer: trimmed }, ctl.epoch);
  };

  ctl.stop = (reason = null) => {
    ctl.epoch += 1;
    state.active = false;
    state.busy = false;
    state.waiting = false;
    state.error = reason;
    try {
      Promise.resolve(call("rehearsal_stop")).catch(() => {});
    } catch (e) {
      // the core ends the session with the window anyway
    }
  };

  ctl.waiting = (payload) => {
    if (!payload || payload.id !== ctl.id || payload.generation !== ctl.generation) return;
    if (state.busy && state.active) state.waiting = true;
  };

  ctl.suspended = (payload) => {
    if (!payload || payload.id !== ctl.id || !state.active) return;
    ctl.epoch += 1;
    state.active = false;
    state.busy = false;
    state.waiting = false;
    state.error = "meeting-active";
  };

  // secondsLeft: whole seconds to the deadline, a started second counting as a full one; never below 0.
  ctl.secondsLeft = () => Math.max(0, Math.ceil((ctl.deadline - now()) / 1000));

  return ctl;
}

const rehearsalList = (value) => (Array.isArray(value) ? value : []);
const rehearsalText = (value) => (typeof value === "string" ? value : "");

// rehearsalFeedback: the three headings, each followed by its paragraph, under `parent`; every text plain.
function rehearsalFeedback(parent, feedback) {
  const parts = [
    ["rehearsal.intent", feedback.intentSummary],
    ["rehearsal.unclear", feedback.missingOrUnclear],
    ["rehearsal.wording", feedback.suggestedWording],
  ];
  for (const [key, text] of parts) {
    const heading = document.createElement("h3");
    heading.textContent = t(key);
    const paragraph = document.createElement("p");
    paragraph.textContent = rehearsalText(text);
    parent.append(heading, paragraph);
  }
}

// rehearsalPage: the window's page over the bridge; `now` is its clock, `every` its ticker.
function rehearsalPage({ invoke, listen, win, now = () => performance.now(), every = setInterval }) {
  const ctl = rehearsalController(invoke, now);
  const view = { shown: 0, sent: false };
  const el = (id) => document.getElementById(id);

  function feedbackOf(result, index) {
    const entry = rehearsalList(result && result.feedback)[index];
    return entry && typeof entry === "object" ? entry : null;
  }

  function drawResult(result, busy) {
    const questions = rehearsalList(result.questions);
    const answers = rehearsalList(result.answers);
    el("progress").textContent = t("rehearsal.progress", { n: view.shown + 1 });
    el("question").textContent = rehearsalText(questions[view.shown]);
    el("answer").disabled = busy || view.sent;
    el("submit").disabled = busy || view.sent;
    el("next").hidden = !view.sent;
    const box = el("feedback");
    box.replaceChildren();
    const shown = feedbackOf(result, view.shown);
    if (shown) rehearsalFeedback(box, shown);
    const items = el("recap-items");
    items.replaceChildren();
    rehearsalList(result.feedback).forEach((entry, index) => {
      const item = document.createElement("li");
      const heading = document.createElement("h3");
      heading.textContent = rehearsalText(questions[index]);
      const said = document.createElement("p");
      said.textContent = rehearsalText(answers[index]);
      item.append(heading, said);
      rehearsalFeedback(item, entry && typeof entry === "object" ? entry : {});
      items.append(item);
    });
  }

  function drawTimer() {
    el("timer").textContent = ctl.state.active ? t("rehearsal.time", { seconds: ctl.secondsLeft() }) : "";
  }

  function draw() {
    const s = ctl.state;
    const result = s.result && typeof s.result === "object" ? s.result : null;
    el("setup").hidden = s.active || !!result;
    el("stop").hidden = !s.active;
    el("retry").hidden = !(result || s.error);
    el("retry").disabled = s.busy;
    if (s.busy) el("status").textContent = t(s.waiting ? "rehearsal.waiting" : "rehearsal.loading");
    else el("status").textContent = s.error ? t(rehearsalError(s.error)) : "";
    drawTimer();
    const complete = !!result && rehearsalList(result.feedback).length === 3;
    el("practice").hidden = !(result && !complete && s.active);
    // A recap of no answer would be a heading over nothing: it waits for the first feedback.
    const answered = !!result && rehearsalList(result.feedback).length > 0;
    el("recap").hidden = !(answered && (complete || !s.active));
    if (result) drawResult(result, s.busy);
    if (complete && s.active) {
      ctl.stop();
      draw();
    }
  }

  function wire() {
    el("setup").addEventListener("submit", (event) => {
      event.preventDefault();
      view.shown = 0;
      view.sent = false;
      el("answer").value = "";
      ctl.start(el("scenario").value, el("language").value).then(draw);
      draw();
    });
    el("answer-form").addEventListener("submit", (event) => {
      event.preventDefault();
      if (ctl.state.busy || view.sent) return;
      const answered = ctl.answer(el("answer").value);
      draw();
      answered.then(() => {
        if (feedbackOf(ctl.state.result, view.shown)) view.sent = true;
        draw();
      });
    });
    el("next").addEventListener("click", () => {
      view.shown += 1;
      view.sent = false;
      el("answer").value = "";
      draw();
      el("answer").focus();
    });
    el("stop").addEventListener("click", () => {
      ctl.stop("stopped");
      draw();
    });
    el("retry").addEventListener("click", () => {
      ctl.stop();
      ctl.state.result = null;
      ctl.state.error = null;
      draw();
    });
    el("back").addEventListener("click", () => {
      ctl.stop();
      Promise.resolve(win.close()).catch(() => {});
    });
    window.addEventListener("pagehide", () => ctl.stop());
  }

  function tick() {
    if (!ctl.state.active) return;
    if (ctl.secondsLeft() === 0) {
      ctl.stop("expired");
      draw();
    } else {
      drawTimer();
    }
  }

  return invoke("get_settings")
    .catch(() => ({}))
    .then(async (answer) => {
      try {
        await initI18nFrom(answer && typeof answer === "object" ? answer : {});
      } catch (e) {
        // the keys' English stays
      }
      listen("rehearsal-waiting", (event) => {
        ctl.waiting(event && event.payload);
        draw();
      }).catch(() => {});
      listen("rehearsal-suspended", (event) => {
        ctl.suspended(event && event.payload);
        draw();
      }).catch(() => {});
      wire();
      every(tick, REHEARSAL_TICK_MS);
      draw();
      document.documentElement.dataset.ready = "1";
      return ctl;
    });
}

if (document.documentElement.dataset.page === "rehearsal") {
  rehearsalPage({ invoke, listen, win: tavro.window });
}
