// The captions window's settings application: what the window holds, read and written by its handlers and its
// start-up too (pages/index/app-handlers.js, pages/index/app.js), and the settings in force applied to the page:
// the root's classes, the tools shown, the words as heard, the language pair, the video language pill and the
// action lines in `cur`. The pure rules are pages/index/app-settings.js's. Everything shown of a meeting lives in
// this page's memory only: a reload forgets it.
"use strict";

// appReload: loads the page again from scratch.
function appReload() {
  window.location.reload();
}

// What the window holds: its document, its helpers, and `page`, the state the settings, the events and start-up
// read and change.
const doc = document;
const root = doc.documentElement;
const el = (id) => doc.getElementById(id);
// mount: a part of the page of its own; one that fails to mount is reported and the page goes on without it.
const mount = (part, ...args) => {
  try {
    return part(...args);
  } catch (err) {
    console.error("captions: " + part.name + " failed", err && err.stack ? err.stack : err);
    return undefined;
  }
};
const quiet = (p) => Promise.resolve(p).catch(() => {});
const tt = t;
const store = (() => {
  try {
    return window.sessionStorage;
  } catch (e) {
    return null;
  }
})();
const langName = (code) => (typeof code === "string" ? languageName(code, root.lang, true) : "");
const follow = (name, handler) => quiet(listen(name, handler));
const report = (err, e) => console.error("captions: an event failed", e && e.kind, err && err.stack ? err.stack : err);

const page = {
  settings: {},
  engineState: "",
  idleNow: "",
  endedLoad: false,
  loadedAtEnd: false,
  sawRun: false,
  reloadingAtEnd: false,
  warm: "cold",
  pair: { source: "en", target: "ko" },
  failedShown: false,
  modeAction: null,
  shownMode: null,
  keeping: false,
  untranslated: false,
  unheard: null,
  recognitionDevice: "",
  notesSlow: false,
  mac: false,
  platform: "", // the ending of this desktop's text variants: "mac", "linux" or none
  meanings: {},
  sampleSaved: null,
  videoLanguage: null,
  tellOffered: false,
  linesSeen: 0,
  saveWaits: false, // the models load: the save state gives way to the words that captions come soon
  saving: false, // this meeting's notes are saved
  askWaits: false, // asking works once captions appear
  notesModel: "",
  earphoneNote: null,
};

// A page loaded at the end of a meeting knows it from the session's storage, read once.
page.endedLoad = store ? takeEnded(store) : false;
page.loadedAtEnd = page.endedLoad;
// The details of every line hidden while masking is on; a click on one under the panel (the caption area and
// the history) shows it there.
const personal = personalView(tt, esc);
const masked = (text) => personal.hide(text);

// The parts of the page, mounted by start-up (pages/index/app.js); one that fails to mount stays null and the
// page goes on without it.
let glow = null;
let area = null;
let speakers = null;
let tabs = null;
let captionHistory = null;
let alerts = null;
let cards = null;
let phrases = null;
let notesPanel = null;
let askBox = null;
let askBar = null;
let status = null;
let sharing = null;
let ready = null;
let live = null;
let modeSwitch = null;
let subtitlesCard = null;
let fileCard = null;
let termTips = null;

const areaCall = (name, ...args) => (area && typeof area[name] === "function" ? area[name](...args) : undefined);
const lineSeen = () => page.linesSeen > 0 || (!!area && area.model.lastId >= 0);

// drawSaveState: the end of the status row: the words that captions come soon while the models load, else
// whether this meeting is saved; nothing while watching.
const drawSaveState = () => areaCall("drawSaveState", page.saveWaits, page.saving, page.settings.profile === "viewing");

// flash: a short message in the status row, once it is mounted. The viewing band's row hides until the pointer
// comes: while a message shows, the row stays in sight (`flashing`), so that a cancelled file is not a blank band.
let flashShown = null;
const flash = (text) => {
  if (!status || typeof status.flash !== "function") return undefined;
  const panel = el("panel");
  if (panel) {
    panel.classList.add("flashing");
    clearTimeout(flashShown);
    flashShown = setTimeout(() => panel.classList.remove("flashing"), FLASH_MS);
  }
  return status.flash(text);
};

// syncView: whether the panel shows its views as tabs, set again for the window's width and shape.
const syncView = (ask, notes) => tabs && tabs.sync(ask, notes);

// setHidden: hides or shows the page's element `id`, where the page has it.
function setHidden(id, hidden) {
  const node = el(id);
  if (node) node.hidden = hidden;
}

// The failed and other action lines: a message and one or two buttons in `cur`.
function showAction(message, buttons) {
  const cur = el("cur");
  cur.className = "cur pending";
  cur.textContent = "";
  const msg = doc.createElement("span");
  msg.className = "msg";
  msg.textContent = message;
  msg.title = message;
  cur.appendChild(msg);
  buttons.forEach((b, i) => {
    const button = doc.createElement("button");
    button.type = "button";
    button.className = i === 0 ? "act" : "act other";
    button.textContent = tt(b.key);
    button.addEventListener("click", b.run);
    cur.appendChild(button);
  });
  if (ready) ready.warmGone();
  page.modeAction = null;
}
function clearAction() {
  const cur = el("cur");
  if (!cur.classList.contains("pending")) return;
  cur.className = "cur";
  cur.textContent = "";
}

function startAgain() {
  if (startAgainAfter(page.engineState, store) === "reload") {
    appReload();
    return;
  }
  quiet(invoke("start"));
}

const actionRuns = {
  setup: () => quiet(invoke("open_window", { label: "setup" })),
  english: () => quiet(invoke("save_settings", { patch: englishPatch(page.settings) }).then(() => invoke("start"))),
  retry: startAgain,
  settings: () => quiet(invoke("open_window", { label: "settings" })),
  models: () => quiet(invoke("open_setup_models")),
  speech: () => quiet(invoke("open_speech_settings")),
};

function showFailed(code) {
  page.failedShown = true;
  const a = failedAction(code, page.settings);
  const buttons = [a.first, a.second].filter(Boolean).map((b) => ({ key: b.key, run: actionRuns[b.does] }));
  showAction(tt(a.message), buttons);
}

function showWhisperAction(note) {
  const a = whisperAction(note, page.platform);
  if (!a) return false;
  const text = tt(note.tip, note.vars);
  showAction(text, a.buttons.map((b) => ({ key: b.key, run: actionRuns[b.does] })));
  return true;
}

function startLine() {
  if (lineSeen()) return;
  if (page.earphoneNote && showWhisperAction(page.earphoneNote)) return;
  areaCall("showStartLine");
}

// showPair: the language pair heard and shown ({source, target, as_heard}: the listening state's `languages` or
// the readiness answer's `pair`), in the live chip, the EN tool and the reply's words; `as_heard`: the captions
// are shown in the language heard, which the chip then names alone. A pair without both codes changes nothing.
function showPair(p) {
  if (!p || !appText(p.source) || !appText(p.target)) return;
  page.pair = { source: p.source, target: p.target, as_heard: p.as_heard === true };
  if (live) live.draw(page.settings, page.pair);
  const theirs = langName(p.source);
  const mine = langName(p.target);
  drawEnglishTool(el("english"), p.source, tt, langName);
  el("reply-tool").title = tt("captions.reply.tool", { mine, theirs });
  el("reply-in").placeholder = tt("captions.reply.placeholder", { mine });
}

// The video language pill.
function drawVideoPill() {
  const pill = el("video-lang");
  const viewing = page.settings.profile === "viewing";
  const shown = viewing && page.engineState === "listening" ? videoPill(page.videoLanguage, tt, langName) : null;
  pill.hidden = !shown;
  pill.textContent = shown ? shown.text : "";
  pill.title = shown ? shown.tip : "";
}

// applySettings: the settings record in force, applied to the whole page.
function applySettings(s) {
  const before = page.settings;
  page.settings = appObject(s) || {};
  const o = page.settings;
  applyMotion(o, doc);
  if (status) status.settings(o);
  if (modeSwitch && typeof modeSwitch.update === "function") modeSwitch.update(o);
  if (live) live.draw(o, page.pair);
  if (before.mask_personal !== o.mask_personal && personal) personal.on = o.mask_personal === true;
  if (!o.whisper) page.earphoneNote = null;
  root.style.setProperty("--cap", (Number.isFinite(o.caption_size) ? o.caption_size : CAPTION_PX) + "px");
  applyBackdrop(o, root);
  const classes = rootClasses(o);
  const hadBubbles = root.classList.contains("bubbles");
  for (const [name, on] of Object.entries(classes)) root.classList.toggle(name, on);
  if (classes["no-terms"] && termTips) termTips.hide();
  // A new shape draws the lines on screen in its own form (bubbles or plain lines).
  if (area && hadBubbles !== classes.bubbles) areaCall("bubblesChanged", classes.bubbles);
  const english = showEnglishFor(o);
  if (area && area.model.showEnglish !== english) areaCall("setShowEnglish", english);
  applyLook(o, root);
  setHidden("en-live", !english);
  doc.body.classList.toggle("english", english);
  const en = el("english");
  en.classList.toggle("on", english);
  en.setAttribute("aria-pressed", String(english));
  const words = el("my-words-tool");
  words.classList.toggle("on", o.my_words !== false);
  words.setAttribute("aria-pressed", String(o.my_words !== false));
  if (o.translation === "cloud" && status && typeof status.redraw === "function") status.redraw();
  if (classes.viewing) {
    page.unheard = null;
    setHidden("unheard", true);
  }
  drawSaveState();
  const mode = appModeOf(o);
  el("end-label").textContent = tt(endLabelKey(mode));
  el("end-label").dataset.i18n = endLabelKey(mode);
  if (page.shownMode !== null && mode !== page.shownMode) modeChanged(mode);
  page.shownMode = mode;
  for (const [id, on] of Object.entries(toolsShown(o))) setHidden(id, !on);
  el("mini-tool").dataset.i18nTitle = o.caption_mini === true ? "captions.mini.off" : "captions.mini.on";
  el("mini-tool").title = tt(el("mini-tool").dataset.i18nTitle);
  if (!classes.viewing) {
    if (subtitlesCard) subtitlesCard.close();
    if (fileCard) fileCard.close();
    setHidden("subtitles-card", true);
    setHidden("file-card", true);
  } else setHidden("notes", true);
  if (classes.viewing) {
    for (const id of ["replying", "call", "kw-call", "keywords", "consent", "naming", "voices", "chip", "sharing", "sharing-pill", "tell-ask"]) setHidden(id, true);
  }
  if (o.participant_reminder !== true) setHidden("tell-ask", true);
  if (!lineSeen() && page.engineState === "listening" && !el("cur").classList.contains("pending")) startLine();
  drawVideoPill();
  const replyTab = doc.querySelector('#say-tabs [data-tab="reply"]');
  if (replyTab) replyTab.hidden = classes.same;
  phonesMode(o);
  if (sharing) sharing.mode();
  if (notesPanel) {
    notesPanel.slideMode();
    if (!classes.viewing) {
      const docked = notesDocked(o);
      if ((notesPanel.state.dockOpen && !docked) || (docked && !el("notes").hidden)) notesPanel.showNotesPanel(true, false, false);
    }
  }
  syncView();
}

// modeChanged: the window shows another mode without a new run.
function modeChanged(mode) {
  if (status && typeof status.mode === "function") status.mode(mode);
  if (mode === "watching") {
    page.unheard = null;
    setHidden("unheard", true);
  }
  if (page.modeAction && page.modeAction !== mode) {
    clearAction();
    if (page.engineState === "listening" && !lineSeen()) startLine();
  }
  if (page.modeAction !== mode) page.modeAction = null;
}
