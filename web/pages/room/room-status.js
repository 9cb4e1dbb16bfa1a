// The room window's head bar and engine states: what the page holds, the status line (the shared status row
// with its notice written on the line), getting ready and the warm-up, Pause and Resume, the engine's states
// one by one, the notices the room adds to the row's, the message under the flow with its buttons, Start
// again and the language pair. The start-up and the side column are pages/room/room.js's.
"use strict";

const doc = document;
const root = doc.documentElement;
const el = (id) => doc.getElementById(id);
const quiet = (p) => Promise.resolve(p).catch(() => {});
const call = (name, args) => {
  try {
    return Promise.resolve(invoke(name, args));
  } catch (err) {
    return Promise.reject(err);
  }
};
const roomStore = (() => {
  try {
    return window.sessionStorage;
  } catch (e) {
    return null;
  }
})();
const roomText = (v) => (typeof v === "string" ? v : "");
const roomName = (code) => (typeof code === "string" && code ? languageName(code, root.lang, true) || code : "");
const report = (err, e) => console.error("room: an event failed", e && e.kind, err && err.stack ? err.stack : err);
// mountPart: a part of the page of its own; one that fails to mount is reported and the page goes on without it.
const mountPart = (part, ...args) => {
  try {
    return part(...args);
  } catch (err) {
    console.error("room: " + part.name + " failed", err && err.stack ? err.stack : err);
    return null;
  }
};

// roomReload: loads the page again from scratch.
function roomReload() {
  window.location.reload();
}

const room = roomState();
room.endedLoad = roomStore ? takeEnded(roomStore) : false;
room.loadedAtEnd = room.endedLoad;

// The parts mounted at start-up; a part that failed stays null.
let status = null;
let ready = null;
let live = null;
let modeSwitch = null;
let glow = null;
let askBox = null;
let saving = null;

// What face to face (pages/room/face-layout.js, after this script) follows here: the pair, the message under
// the flow, a start, the first listening state and the halves drawn again.
const faceFollows = { pair() {}, pending() {}, started() {}, listening() {}, redraw() {} };

const lineSeen = () => room.linesSeen > 0;
const flash = (text) => (status ? status.flash(text) : undefined);

// showPending: the one message under the flow; an empty one removes it.
function showPending(html, reminder = false) {
  const box = el("pending");
  room.pending = { html: html || "", run: null, alt: null, reminder: !!html && reminder };
  box.innerHTML = html || "";
  box.hidden = !html;
  if (html && !reminder && ready) ready.warmGone();
  faceFollows.pending();
}

// showAction: a message with a button (and a second, quieter one when `alt` names one) under the flow.
function showAction(text, label, run, alt) {
  let html = '<p class="msg">' + esc(text) + '</p><button type="button" class="act">' + esc(label) + "</button>";
  if (alt && alt.label) html += '<button type="button" class="act other">' + esc(alt.label) + "</button>";
  showPending(html);
  room.pending.run = typeof run === "function" ? run : null;
  room.pending.alt = alt && typeof alt.run === "function" ? alt.run : null;
}

// showReminder: the reminder under the flow before the first line, for the saving state.
function showReminderLine() {
  if (lineSeen()) return;
  if (room.pending.html && !room.pending.reminder) return;
  showPending('<p class="msg remind-line">' + esc(t(roomReminderKey(room))) + "</p>", true);
}

// startAgain: after a failure a fresh page starts the new meeting; otherwise start here.
function startAgain() {
  if (startAgainAfter(room.engineState, roomStore) === "reload") {
    roomReload();
    return Promise.resolve();
  }
  remindAtStart(el("remind"), room.settings, t);
  return quiet(call("start")).then(() => faceFollows.started());
}

// showPair: the meeting's language pair in the live status and on the EN tool.
function showPair(pair) {
  if (!pair || !roomText(pair.source)) return;
  room.pair = { source: pair.source, target: roomText(pair.target), as_heard: pair.as_heard === true };
  if (live) live.draw(room.settings, room.pair);
  drawEnglishTool(el("english"), pair.source, t, roomName);
  faceFollows.pair();
}

// showFailed: the message of a failed state, with the button that mends it.
function showFailed(e) {
  if (roomText(e.code) === "models-missing") {
    showAction(t("captions.error.models-missing"), t("captions.set_up"), () => quiet(call("open_window", { label: "setup" })));
    return;
  }
  // The recognizer's own name and its error are the program's words, not the user's: the message says what
  // failed and what mends it, the error stays in the state's tooltip (and under the message on a touch screen).
  const error = roomText(e.error);
  const text = roomText(e.recognizer) ? t("captions.error.recognizer") : t("captions.error.engine");
  showAction(text, t("captions.retry"), startAgain);
  const coarse = typeof window.matchMedia === "function" && window.matchMedia("(pointer: coarse)").matches;
  if (coarse && error) el("pending").insertAdjacentHTML("beforeend", '<small class="why">' + esc(error) + "</small>");
}

// setState: an engine state, step by step.
function setState(e) {
  const state = roomText(e.state);
  room.engineState = state;
  if (state === "stopped") {
    if (!reloadAtStop(room.loadedAtEnd, room.sawRun) || room.reloadingAtEnd) return;
    if (roomStore) {
      markEnded(roomStore);
      keepOnReload(roomStore, "hold");
    }
    room.reloadingAtEnd = true;
    roomReload();
    return;
  }
  room.sawRun = true;
  const s = room.settings;
  if (state === "listening" && (s.profile === "meeting" || !s.profile) && s.first_meeting_heard !== true) {
    room.settings = Object.assign({}, s, { first_meeting_heard: true });
    quiet(call("save_settings", { patch: { first_meeting_heard: true } }));
  }
  if (state === "loading" && roomStartsRun(e.what)) {
    if (askBox) askBox.reset();
    room.notesModel = null;
  }
  if (ready) {
    if (state === "loading") ready.gettingReady(e.what);
    else ready.readyGone(state === "listening");
  }
  if (glow) glow.listening(state === "listening");
  if (state === "listening" && e.languages && typeof e.languages === "object") showPair(e.languages);
  if (status) status.state(e);
  if (live) live.state(state);
  if (room.pending.html && !room.pending.reminder && state !== "failed") showPending("");
  if (state === "listening") {
    showReminderLine();
    faceFollows.listening();
  }
  if (state === "failed") showFailed(e);
}

// The notices the room adds to the status row's own handling.
function onNotice(e) {
  const n = roomText(e.notice);
  if (n === "speakers-unavailable") el("voices").title = t("captions.speakers.unavailable");
  else if (n === "reverse-unheard") faceFollows.redraw();
  else if (n === "cpu-recognition-slow") showAction(t("captions.cpu_slow.body"), t("captions.cpu_slow.fix"), useGraphicsCard);
  else if (n === "cpu-translation-slow") showAction(t("captions.cpu_build.body"), t("captions.cpu_build.fix"), getFasterVersion);
  else if (n === "connected" || n === "connected-dropped" || n === "connected-ended") {
    const computer = roomText(e.pc) || t("captions.connected.computer");
    if (status) status.showNotice({ key: "captions.connected." + n, vars: { computer, pc: computer } });
  } else if (n === "translation-unavailable") room.untranslated = true;
  else if (n === "translation-restored") room.untranslated = false;
}

function useGraphicsCard() {
  showPending("");
  if (status) status.clearNotice("captions.cpu_slow.note");
  return quiet(call("save_settings", { patch: { accelerator: "auto" } }));
}

function getFasterVersion() {
  showPending("");
  return quiet(call("open_setup_models"));
}

// The one click handler of the flow: the message's buttons.
function onFlowClick(ev) {
  const button = ev.target && ev.target.closest ? ev.target.closest("#pending .act, .face-pending .act") : null;
  if (!button) return;
  const run = button.classList.contains("other") ? room.pending.alt : room.pending.run;
  if (run) run();
}
