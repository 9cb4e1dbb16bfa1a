// The captions window's start-up: the parts of the page mounted and wired to the program, the program asked
// what it needs at start, the events followed, and the run started unless something holds it. What the page
// holds and the settings' application are pages/index/app-apply.js's, the table of handlers for the engine's
// events pages/index/app-handlers.js's. The caption area, the status row, the cards and the tools are their own
// scripts; this one mounts them and decides what happens when.
"use strict";

// startInputs: the start decision's inputs from what the page learnt at start-up.
function startInputs(waiting, modeState, kept, fresh) {
  const m = modeState && typeof modeState === "object" ? modeState : {};
  return { waiting: waiting === true, hold: m.hold === true, kept: kept || "", resume: m.resume === true, fresh: fresh === true };
}

// panelMarks: the panel's classes for what its cards show, given each card as {own, notice, say, shown, qr,
// talkAsk}, and whether the dot warns and the band's hint shows: the layout's rules hang on them.
function panelMarks(cards, warned, hinting) {
  const shown = (Array.isArray(cards) ? cards : []).filter((c) => c && c.shown);
  return {
    "card-shown": shown.length > 0,
    "own-shown": shown.some((c) => c.own && !c.say),
    "qr-shown": shown.some((c) => c.qr),
    "talk-asking": shown.some((c) => c.talkAsk),
    warned: !!warned,
    hinting: !!hinting,
  };
}

// appLineTime: when a kept line was said, as 24-hour "HH:MM" in the interface language; "" for a line gone.
function appLineTime(line, locale) {
  if (!line || !Number.isFinite(line.at)) return "";
  try {
    return new Intl.DateTimeFormat(locale || "en", { hour: "2-digit", minute: "2-digit", hourCycle: "h23" }).format(new Date(line.at));
  } catch (e) {
    return "";
  }
}

personal.bind(el("panel"));

glow = mount(edgeGlow, { glow: () => el("m-glow"), dots: () => [el("wave")] }) || null;

area = mountCaptionArea(doc, {
  t: tt,
  esc,
  langName,
  mask: masked,
  html: personal.html,
  locale: () => root.lang || "en",
  settings: () => page.settings,
  untranslated: () => page.untranslated,
  meanings: () => page.meanings,
  warmGone: () => ready && ready.warmGone(),
  lineCame: () => {
    page.linesSeen += 1;
  },
  mineShown: () => ready && ready.mineShown(),
  chip: (speaker) => showChip(speaker),
  participants: () => drawParticipants(0),
  reminderState: () => ({ viewing: page.settings.profile === "viewing", keeping: page.keeping }),
  historyRow: (line) => captionHistory && captionHistory.addHistory(line),
  historyRedraw: (line) => captionHistory && captionHistory.redrawRow(line),
  historyChip: (line) => captionHistory && captionHistory.redrawRow(line),
  historyNames: () => captionHistory && captionHistory.redrawAll(),
  openFix: (id, anchor) => openFixFor(id, anchor),
  keywordList: () => (cards ? cards.keywords() : []),
  keywordAlert: (line) => alerts && page.settings.profile !== "viewing" && alerts.keywordCame(line),
  calledCheck: () => alerts && alerts.callInView(),
  afterMerge: (merged, names) => speakers && speakers.afterMerge(merged, names),
  star: (item) =>
    marking && item && !item.mine && Number.isInteger(item.id) && marking.has(item.id) ? starBadge(tt, esc, STAR_SVG) : "",
});
// The participants row: the speakers heard this meeting; a rename or a merge goes to the session.
const nameOf = (n) => (area ? speakerName(area.model.names, n, tt) : tt("captions.speakers.label", { n }));
const participants = mount(mountParticipants, el("ppl"), {
  t: tt,
  esc,
  nameOf,
  colourOf: (n) => speakerColour(n),
  rename: (speaker, name) => {
    if (!area) return;
    if (name) area.model.names.set(speaker, name);
    else area.model.names.delete(speaker);
    quiet(invoke("name_speaker", { speaker, name: name || null }));
    if (speakers) speakers.closeSuggestion(speaker);
    showName(speaker, name || "");
  },
  merge: (retired, kept) => {
    quiet(invoke("merge_speakers", { retired, kept }));
    areaCall("labelled", { kind: "labelled", lines: [], merged: [[retired, kept]] });
  },
  ask: (request) => appAsk(request),
}) || null;
let participantsDrawn = "";
// showName: a speaker's name (or none, for "") in the history's chips, the header and the bubbles.
function showName(speaker, name) {
  if (!area) return;
  if (name) area.model.names.set(speaker, name);
  else area.model.names.delete(speaker);
  for (const chip of doc.querySelectorAll('#hist .chip[data-s="' + speaker + '"]')) {
    const icon = chip.querySelector("i");
    chip.textContent = nameOf(speaker);
    if (icon) chip.prepend(icon);
  }
  const chip = el("chip");
  showChip(chip.hidden ? 0 : Number(chip.dataset.s) || 0);
  areaCall("redrawBubbleSpeakers", area.model.lines.filter((l) => l.speaker === speaker), !!area.model.draft && area.model.draft.speaker === speaker, false);
}
// showChip: the speaker heard now in the header's chip and the participants row; hidden for 0. Every draft asks
// for it: what is shown already is not written again, so that the page's observers have nothing to look at.
function showChip(n) {
  const chip = el("chip");
  const on = Number.isInteger(n) && n > 0 && page.settings.profile !== "viewing";
  if (chip.hidden !== !on) chip.hidden = !on;
  if (on) {
    if (chip.dataset.s !== String(n)) chip.dataset.s = String(n);
    const colour = speakerColour(n);
    if (chip.style.getPropertyValue("--sc") !== colour) chip.style.setProperty("--sc", colour);
    const label = chip.querySelector("span");
    const name = nameOf(n);
    if (label.textContent !== name) label.textContent = name;
    if (speakers) speakers.applyChip(chip);
  }
  drawParticipants(on ? n : 0);
}
// forgetVoices: voices turned off: the window drops every name, voice and speaker it holds.
function forgetVoices() {
  if (!area) return;
  const m = area.model;
  m.names.clear();
  m.voicesHeard.clear();
  m.retiredVoices.clear();
  for (const line of m.lines) delete line.speaker;
  if (m.draft) delete m.draft.speaker;
  for (const chip of doc.querySelectorAll("#hist .chip")) chip.remove();
  areaCall("checkGroup");
  participantsDrawn = "";
  if (participants) participants.render({ list: [], talking: 0 });
  areaCall("redrawBubbleSpeakers", m.lines.slice(), true, true);
}
speakers = mount(mountSpeakers, doc, { t: tt, invoke, nameOf, showName, forget: forgetVoices }) || null;
// drawParticipants: draws the row again only when who is heard, their names or who talks changed, since
// every draft of a speaker asks for it.
function drawParticipants(talking) {
  if (!participants || !area || page.settings.profile === "viewing" || participants.editing()) return;
  const list = participantsOrder(area.model.voicesHeard, area.model.retiredVoices);
  const drawn = JSON.stringify([list, talking, list.map(nameOf)]);
  if (drawn === participantsDrawn) return;
  participantsDrawn = drawn;
  participants.render({ list, talking });
}
// The history, its following of the newest line and the jump-back of a history a link opened.
const panel = el("panel");
const historyOpen = () => panel.classList.contains("open");
const followList = mount(mountFollowLatest, el("hist"), el("new-lines"), {
  back: () => historyOpen() && el("history").click(),
  shown: historyOpen,
  show: () => !historyOpen() && !root.classList.contains("mini") && el("history").click(),
  captions: () => !panel.classList.contains("view-notes") && !panel.classList.contains("view-ask"),
  doc,
  host: window,
}) || null;
const jump = mount(mountJumpBack, { close: () => historyOpen() && el("history").click(), list: el("hist"), doc }) || null;
tabs = mount(mountViewTabs, doc, {
  closedByUser: () => notesPanel && (notesPanel.state.notesClosed = true),
  redrawNotes: () => notesPanel && notesPanel.drawNotes(),
  notesNew: () => el("notes-tool").classList.contains("new"),
}) || null;
// Asking: the ask view opened by the floating field, a shortcut or the notes; the box itself is mounted at
// start-up.
function openAskView() {
  if (notesPanel) notesPanel.reopen();
  if (tabs && tabs.tabbed()) tabs.pick("ask");
  else if (el("notes") && el("notes").hidden) {
    if (notesPanel) notesPanel.showNotesPanel(true, true, false);
    else if (tabs) tabs.pick("ask");
    else setHidden("notes", false);
  }
}
// menuWhere: the window settings the ⋯ menu's View rows read and save.
function menuWhere() {
  const o = () => page.settings;
  const watching = () => o().profile === "viewing";
  return {
    offered: () => !watching(),
    position: () => o().caption_position || "floating",
    snap: () => o().caption_snap !== false,
    onTop: () => (watching() ? o().viewing_on_top !== false : o().caption_on_top === true),
    onTopKey: () => (watching() ? "viewing_on_top" : "caption_on_top"),
    room: () => o().profile === "meeting" && o().mode === "room",
    set: (patch) =>
      Promise.resolve()
        .then(() => invoke("save_settings", { patch }))
        .catch((err) => flash(appText(err && err.message ? err.message : err))),
  };
}
function askFromBar(question) {
  if (page.settings.profile === "viewing") return;
  openAskView();
  if (askBox) askBox.ask(question);
}
const keptLines = () => (area ? area.model.lines.filter((l) => !l.mine) : []);
const keptOf = (id) => (area ? keptLine(area.model, id) : null);
const fixOptions = (answers) => ({
  invoke,
  t: tt,
  esc,
  name: langName,
  mine: () => page.pair.target || (keptLines().at(-1) || {}).target_lang || "ko",
  rest: () => pinnable(page.settings) === true,
  improve: () => page.settings.improve === true,
  said: (text) => flash(text),
  pinned: (language) => flash(tt("captions.heard_language.pinned", { language: langName(language) })),
  retranslating: answers ? answers.retranslating : () => {},
  failed: answers ? answers.failed : () => {},
});
// One tip for the window's terms, their meanings from page.meanings.
termTips =
  mount(mountTermTips, (term) => (Object.prototype.hasOwnProperty.call(page.meanings, term) ? page.meanings[term] : ""), () => page.settings.explain_terms !== false) ||
  null;
captionHistory = mount(mountHistory, doc, {
  t: tt,
  esc,
  invoke,
  flash: (text) => flash(text),
  locale: () => I18N.lang,
  mask: masked,
  html: personal.html,
  captionHtml: (line) => (area ? area.captionHtml(masked(captionText(line)), line) : esc(masked(captionText(line)))),
  marksHtml: (line) => (area ? area.marksAfter(line) : ""),
  heardHtml: (line) => (area ? area.heardHtml(line) : esc(masked(String(line.source || "")))),
  heardHidden: (line) => sameAsHeard(line) === true,
  chipOf: (line) => (Number.isInteger(line.speaker) && line.speaker > 0 && page.settings.profile !== "viewing" ? { n: line.speaker, name: nameOf(line.speaker), colour: speakerColour(line.speaker) } : null),
  langTagHtml: (line) => (tagShown(line, page.pair) ? langTagHtml(line, tt, esc, langName, { click: true }) || "" : ""),
  kept: keptOf,
  keptLines,
  topics: () => page.topics || [],
  lineFix: (anchor, line, answers) => openLineFix(anchor, line, fixOptions(answers)),
  captionsTab: () => tabs && tabs.tabbed() && tabs.view() !== "captions" && tabs.pick("captions"),
  follow: followList,
  jump,
  markRow: (row, line) => {
    const mark = marking ? (marking.list() || []).find((m) => m && m.id === line.id) : null;
    markRow(row, mark || null, tt);
  },
}) || null;
function openFixFor(id, anchor) {
  const line = keptOf(id);
  if (line && anchor) openLineFix(anchor, line, fixOptions(null));
}
// Term corrections from the history's heard words, offered outside the watching mode.
const historyRowLine = (row) => (/^l\d+$/.test(row.id) ? keptOf(Number(row.id.slice(1))) : null);
if (captionHistory) {
  watchTermFix(el("hist"), historyRowLine, {
    t: tt,
    esc,
    invoke,
    said: (text) => flash(text),
    on: () => !page.settings || page.settings.profile !== "viewing",
  });
}
el("recall").addEventListener("click", () => captionHistory && captionHistory.recall());
// The header's alerts: the user's name and the alert words.
const lineOnScreen = (id) => !!doc.querySelector('#cur .row[data-id="' + id + '"], #prev .row[data-id="' + id + '"]');
alerts =
  mount(mountAlerts, doc, {
    t: tt,
    lineOf: keptOf,
    timeOf: (line) => appLineTime(line || { at: Date.now() }, I18N.lang),
    history: (line) => captionHistory && captionHistory.called(line),
    relayout: (line) => {
      if (area && root.classList.contains("bubbles") && area.model.lines.slice(-4).includes(line)) areaCall("relayout");
    },
    inView: lineOnScreen,
    bubbles: () => root.classList.contains("bubbles"),
    open: (ids) => captionHistory && captionHistory.openHistoryAt(ids),
    wake: () => areaCall("wake"),
  }) || null;
// The cards: the keyword editor, the say card and the notice cards with a fix.
cards =
  mount(mountCards, doc, {
    t: tt,
    invoke,
    flash: (text) => flash(text),
    settings: () => page.settings,
    keywordsSaved: (words) => {
      page.settings = Object.assign({}, page.settings, { keywords: words.join(", ") });
    },
    unheard: () => page.unheard,
    clearUnheard: () => {
      page.unheard = null;
    },
    mac: () => page.mac,
    langName,
    pair: () => page.pair,
    phrases: () => phrases,
    viewing: () => page.settings.profile === "viewing",
    clearNotice: (key) => status && typeof status.clearNotice === "function" && status.clearNotice(key),
  }) || null;
// The notes, the slide and the marks.
notesPanel =
  mount(mountNotesPanel, doc, {
    t: tt,
    esc,
    invoke,
    emitTo: (label, event, payload) => tavro.emitTo(label, event, payload),
    settings: () => page.settings,
    tabs,
    relayout: () => areaCall("relayout"),
    mask: masked,
    text: (s) => personal.text(s),
    notesSlow: () => page.notesSlow,
    mac: page.mac,
    openHistoryAt: (ids) => captionHistory && captionHistory.openHistoryAt(ids),
    askFocus: () => askBox && askBox.focus(),
    wake: () => areaCall("wake"),
    linesOnScreen: () => Array.from(doc.querySelectorAll("#cur .row[data-id], #prev .row[data-id]"), (n) => Number(n.getAttribute("data-id"))),
  }) || null;
const marking =
  mount(mountMarks, el("marks"), {
    t: tt,
    esc,
    invoke,
    listen,
    flash: (text) => flash(text),
    openHistory: (ids) => (captionHistory && Array.isArray(ids) ? captionHistory.openHistoryAt(ids) : el("history").click()),
    changed: (marks) => notesPanel && notesPanel.marksChanged(marks),
    mask: masked,
  }) || null;
// markNow: the line the mark tool marks: the other side's draft on screen, else their newest line.
function markNow() {
  if (!marking || !area || page.settings.profile === "viewing") return;
  const d = area.model.draft;
  const newest = keptLines().at(-1);
  const id = d && !d.mine && Number.isInteger(d.id) ? d.id : newest ? newest.id : null;
  if (Number.isInteger(id)) marking.mark(id);
}
el("mark-tool").addEventListener("click", markNow);
// The star on a line of the history marks that line, or takes its mark away.
el("hist").addEventListener("click", (ev) => {
  const star = ev.target && ev.target.closest ? ev.target.closest("[data-star]") : null;
  if (star && marking) marking.toggle(Number(star.getAttribute("data-star")));
});
el("english").addEventListener("click", () => {
  page.settings = Object.assign({}, page.settings, { show_english: !showEnglishFor(page.settings), show_english_chosen: true });
  applySettings(page.settings);
  quiet(invoke("save_settings", { patch: { show_english: page.settings.show_english } }));
});
// A wheel turn upwards over the captions opens the history, except in mini captions.
doc.querySelector(".body").addEventListener("wheel", (e) => {
  if (e.deltaY < 0 && !historyOpen() && !root.classList.contains("mini")) el("history").click();
});
// The header, which the fitting below works on after every change of its words.
const pageHeader = doc.querySelector("header.head");
// The narrow row's width classes, as the container rules would give them.
if (typeof ResizeObserver === "function") {
  const widths = ["w900", "w820", "w740", "w620", "w480", "w300"];
  new ResizeObserver(() => {
    const on = narrowClasses(panel.clientWidth);
    for (const w of widths) panel.classList.toggle(w, on.includes(w));
    fitHead(doc, pageHeader);
    fitRow(doc, pageHeader);
  }).observe(panel);
}
// The header's labels are fitted again whenever the pill group changes, once the fonts load, and on
// every view synchronisation; the status row whenever one of its words or parts changes.
const headFit = () => {
  fitHead(doc, pageHeader);
  fitRow(doc, pageHeader);
};
if (typeof MutationObserver === "function") {
  new MutationObserver(headFit).observe(el("pill-group"), { subtree: true, childList: true, characterData: true, attributes: true, attributeFilter: ["hidden", "class"] });
  // The clock's turn every second moves nothing while its figures keep their number.
  const rowFit = (records) => {
    if (!clockTurns(records)) fitRow(doc, pageHeader);
  };
  new MutationObserver(rowFit).observe(pageHeader, { subtree: true, childList: true, characterData: true, attributes: true, attributeFilter: ["hidden"] });
}
if (doc.fonts && doc.fonts.ready) quiet(doc.fonts.ready.then(headFit));
window.addEventListener("resize", () => {
  syncView();
  areaCall("resized");
});
const docking = () => (root.classList.contains("viewing") || root.classList.contains("dock-bottom") ? "bottom" : root.classList.contains("top") ? "top" : null);
const strip = () => root.classList.contains("top") || root.classList.contains("dock-bottom");
const undocks = () => strip() && root.classList.contains("bubbles") && !root.classList.contains("viewing");
const grip = mount(mountGrip, {
  edges: () => edgesFor(docking(), false),
  moves: () => !undocks() && movesFor(docking(), false) !== false,
  undocks,
  undock: captionUndock(invoke),
  grip: el("grip"),
  handle: el("dock-handle"),
});
// The tips of a line's checks and notes: opened at the area's edge, inside the mini captions, closed by Escape.
mount(mountTips, doc);
// The panel's marks of what its cards show, and each card's own: drawn on every change of a card.
function markPanel() {
  const cards = Array.from(panel.children).filter((n) => n.tagName === "SECTION" && n.classList.contains("card"));
  const described = cards.map((c) => {
    const d = { own: c.classList.contains("own"), notice: c.classList.contains("notice"), say: c.classList.contains("say"), shown: !c.hidden, qr: !!c.querySelector(".qr"), talkAsk: c.classList.contains("talk-ask") };
    if (c.classList.contains("txt-card") !== !!c.querySelector(":scope > .txt")) c.classList.toggle("txt-card");
    if (c.classList.contains("qr-card") !== (d.shown && d.qr)) c.classList.toggle("qr-card");
    return d;
  });
  const hint = el("band-hint");
  const marks = panelMarks(described, !!doc.querySelector("#dot.warn"), !!hint && !hint.hidden);
  const now = el("now-card");
  marks["now-shown"] = !!now && !now.hidden && now.childElementCount > 0;
  for (const [name, on] of Object.entries(marks)) if (panel.classList.contains(name) !== on) panel.classList.toggle(name, on);
}
// cardChange: whether a change can move the marks: a card added, taken away or changed (its own classes and
// hidden, what it holds), the now card, the dot's warning or the band hint. The captions, the header's chips and
// the panel's own classes (which the marking itself sets) change at every line and draft and move none.
const cardChange = (record) => {
  if (record.target === panel) return record.type === "childList";
  for (let node = record.target; node && node !== panel; node = node.parentNode) {
    if (node.id === "dot" || node.id === "band-hint") return true;
    if (node.parentNode === panel) return node.id === "now-card" || (node.tagName === "SECTION" && node.classList.contains("card"));
  }
  return false;
};
if (typeof MutationObserver === "function") {
  new MutationObserver((records) => {
    if (records.some(cardChange)) markPanel();
  }).observe(panel, { subtree: true, childList: true, attributes: true, attributeFilter: ["hidden", "class"] });
}
markPanel();
let wasDocked = strip();
// Docking the window while a history a link opened shows closes it: the strip's few lines would sit on it.
new MutationObserver(() => {
  const docked = strip();
  if (docked && !wasDocked && jump) jump.docked();
  wasDocked = docked;
  if (followList) followList.stick();
}).observe(root, { attributes: true, attributeFilter: ["class"] });

// The video language pill: a click asks for the other language.
el("video-lang").addEventListener("click", () => {
  const pill = el("video-lang");
  pill.disabled = true;
  invoke("correct_video_language").catch((err) => {
    pill.disabled = false;
    flash(appText(err) || String(err));
  });
});

// The caption sample.
function sampleStart() {
  if (page.sampleSaved) return;
  const keep = (id) => ({ cls: el(id).className, html: el(id).innerHTML });
  page.sampleSaved = { state: el("state").textContent, cur: keep("cur"), prev: keep("prev"), live: keep("en-live") };
  el("state").textContent = tt("captions.sample");
  const s = sampleFor(page.settings);
  if (!s) return;
  const put = (id, text, lang) => {
    const box = el(id);
    box.textContent = "";
    const line = doc.createElement("div");
    line.className = "row now";
    line.lang = lang;
    line.textContent = text;
    box.appendChild(line);
  };
  put("cur", s.cur, s.lang);
  put("prev", s.prev, s.lang);
  put("en-live", s.source, s.source_lang);
  areaCall("wake");
}
function sampleEnd() {
  const saved = page.sampleSaved;
  if (!saved) return;
  page.sampleSaved = null;
  el("state").textContent = saved.state;
  for (const [id, v] of [["cur", saved.cur], ["prev", saved.prev], ["en-live", saved.live]]) {
    el(id).className = v.cls;
    el(id).innerHTML = v.html;
  }
}

// Start-up.
// catchUp: the meeting's lines that the core keeps and this page has not shown, drawn as the lines they were.
async function catchUp() {
  let kept = [];
  try {
    kept = await invoke("missed_lines", { had: area ? area.model.lines.length : 0 });
  } catch (err) {
    return;
  }
  for (const e of catchUpLines(kept, (id) => !!area && !!keptLine(area.model, id))) safely(onEngine, e, report);
}

async function startUp() {
  let answer = null;
  let uiLanguage = "auto";
  try {
    answer = await invoke("get_settings");
    const s = appObject(answer && answer.settings) || {};
    uiLanguage = s.ui_language == null ? "auto" : s.ui_language;
    page.notesSlow = answer.notes_slow === true;
    page.mac = answer.platform === "macos";
    page.platform = page.mac ? "mac" : answer.platform === "linux" ? "linux" : "";
    if (Number.isFinite(answer.max_listeners)) {
      I18N.known = Object.assign({}, I18N.known, { max_listeners: answer.max_listeners });
    }
    await initI18nFrom(answer);
  } catch (err) {
    answer = null;
    await quiet(initI18n("en", uiLanguage));
  }
  // The marks drew their hint and the star tool's tooltip before the words were loaded, and the notes beside the
  // marks of a meeting under way.
  if (marking) marking.redraw();
  if (notesPanel) notesPanel.drawNotes();
  status = mount(mountStatusRow, doc, {
    t: tt,
    has,
    invoke,
    name: langName,
    newestId: () => (area ? Math.max(area.model.lastId, area.model.partialId) : -1),
    pinnedNote: (s) => pinnedNote(s, langName),
    onWhisperNote: (note) => {
      page.earphoneNote = note;
      if (note && !lineSeen() && page.engineState === "listening") showWhisperAction(note);
    },
  });
  ready = mount(
    mountGettingReady,
    { bar: el("ready-bar"), warmup: el("warmup"), state: el("state") },
    {
      t: tt,
      escape: esc,
      uiLanguage: () => (I18N.lang),
      target: () => page.pair.target,
      seen: lineSeen,
      translates: () => !sameLanguage(page.settings),
      input: () => (page.settings.source === "mic" ? "mic" : "sound"),
      showListening: () => status && status.showListening && status.showListening(),
      clearPending: () => areaCall("clearPending"),
      saveWaits: (on) => {
        page.saveWaits = on;
        drawSaveState();
      },
      askWaits: (on) => {
        page.askWaits = on;
        askHint(on ? "ask.placeholder_warm" : null);
      },
    }
  );
  if (answer) {
    const head = doc.querySelector("header.head");
    modeSwitch = mount(mountModeSwitch, head, { t: tt, esc, invoke, listen, mac: page.mac, say: flash }) || null;
    live = mount(mountLiveStatus, el("live-chip"), {
      t: tt,
      name: langName,
      videoPill: true,
      loading: true,
      onPair: () => quiet(invoke("open_window", { label: "settings", page: "general" })),
    });
    quiet(
      invoke("term_meanings", { lang: I18N.lang }).then((m) => {
        page.meanings = appObject(m) || {};
        // The history's rows get their terms now; the caption and the bubbles with the next line.
        if (captionHistory) captionHistory.redrawAll();
      })
    );
    if (appObject(answer.pair)) showPair(answer.pair);
    applySettings(answer.settings);
    root.classList.toggle("solid", answer.solid === true);
  }
  if (live) live.draw(page.settings, page.pair);

  let sample = "";
  try {
    sample = await invoke("caption_sample");
  } catch (err) {
    sample = "";
  }
  if (sample === "show") sampleStart();
  else if (sample !== "idle" && ready) ready.gettingReady("");

  follow("settings", (ev) => safely(onSettings, ev && ev.payload, report));
  followSystemContrast(() => applyLook(page.settings, root));
  mount(mountSaving, el("notes-save"), el("notes-where"), {
    changed: (state) => {
      page.saving = !!(state && state.on);
      drawSaveState();
      areaCall("startChanged");
    },
    toast: (text) => flash(text),
  });
  subtitlesCard =
    mount(mountSubtitles, el("subtitles-card"), el("subtitles-tool"), {
      t: tt,
      esc,
      invoke,
      listen,
      say: flash,
      changed: (kept) => {
        const keeping = !!(kept && kept.on);
        if (keeping === page.keeping) return;
        page.keeping = keeping;
        areaCall("startChanged");
      },
    }) || null;
  fileCard =
    mount(mountFileCaptions, el("file-card"), el("file-tool"), {
      t: tt,
      esc,
      invoke,
      listen,
      say: flash,
      dialog: (request) => tavro.dialog.open(request),
    }) || null;
  askBox =
    mount(mountAsk, el("ask"), {
      t: tt,
      esc,
      invoke,
      listen,
      mac: page.mac,
      chips: true,
      showLines: (ids) => captionHistory && captionHistory.openHistoryAt(ids),
      timeOf: (id) => appLineTime(keptOf(id), I18N.lang),
      text: (s) => personal.text(s),
    }) || null;
  askBar = mount(mountAskBar, el("ask-bar"), { t: tt, esc, ask: askFromBar }) || null;
  if (askBar) setHidden("ask-bar", false);
  if (page.askWaits) askHint("ask.placeholder_warm");
  follow("ask-meeting", () => (notesPanel ? notesPanel.askNow() : openAskView()));
  follow("mark-moment", markNow);
  follow("notes-window", (ev) => notesPanel && notesPanel.windowSaid(!!(appObject(ev && ev.payload) || {}).open));
  follow("notes-window-closed", () => notesPanel && notesPanel.windowClosed());
  follow("notes-wanted", () => notesPanel && notesPanel.wanted());
  follow("notes-show-lines", (ev) => {
    const ids = Array.isArray(ev && ev.payload) ? ev.payload.filter((n) => Number.isInteger(n)) : [];
    if (ids.length && captionHistory) captionHistory.openHistoryAt(ids);
  });
  mount(wireToolClicks, doc, { invoke, settings: () => page.settings, say: flash, t: tt });
  phrases =
    mount(mountPhrases, el("phrases"), { voice: el("phrase-voice"), edit: el("phrase-edit"), reset: el("phrase-reset"), done: el("phrase-done") }, {
      t: tt,
      esc,
      invoke,
      toast: (text) => flash(text),
      languageName: langName,
      settings: () => page.settings,
      uiLanguage: I18N.lang,
      loadPack: (code) => loadPack(code),
      platform: page.platform,
    }) || null;
  el("tell-copy").addEventListener("click", () => {
    setHidden("tell-ask", true);
    el("tell").click();
  });
  el("tell-dismiss").addEventListener("click", () => setHidden("tell-ask", true));
  mount(mountPillGroup, doc, {
    invoke,
    listen,
    t: tt,
    ask: (request) => appAsk(request),
    state: () => page.engineState,
    profile: () => page.settings.profile,
    sample: () => !!page.sampleSaved,
    pauseAsked: (on) => status && typeof status.pauseAsked === "function" && status.pauseAsked(on),
  });
  mount(mountMore, el("more-tool"), el("more-menu"), {
    t: tt,
    esc,
    invoke,
    listen,
    grip,
    mac: page.mac,
    say: flash,
    where: menuWhere(),
    grows: () => !root.classList.contains("viewing") && !root.classList.contains("mini"),
  });
  follow("engine", (ev) => engineEvent(ev && ev.payload));
  follow("my-line", (ev) => safely(onMyLine, appObject(ev && ev.payload) || {}, report));
  follow("level", (ev) => glow && typeof glow.level === "function" && glow.level(Number(ev && ev.payload) || 0));
  follow("caption-sample", (ev) => {
    const p = appObject(ev && ev.payload) || {};
    if (p.on === false) sampleEnd();
    else if (p.on === true && p.window === "captions") sampleStart();
  });
  follow("resume", onResume);
  follow("toggle-history", () => el("history").click());
  follow("participant-notice", (ev) => flash(tt(ev && ev.payload === true ? "captions.tell.copied" : "captions.tell.failed")));
  follow("notes-expired", (ev) => {
    const p = appObject(ev && ev.payload) || {};
    flash(tt("notes.keep.deleted", { count: p.count, days: p.days }));
  });

  // packAutonym: the listed pack's own name for `code`, or null.
  const packAutonym = (code) => {
    const entry = I18N.list.find((e) => e && e.code === code);
    return entry && typeof entry.name === "string" ? entry.name : null;
  };
  sharing =
    mount(mountSharing, doc, {
      t: tt,
      has,
      invoke,
      listen,
      flash: (text) => flash(text),
      settings: () => page.settings,
      save: (patch) => quiet(invoke("save_settings", { patch }).catch((err) => flash(appText(err && err.message ? err.message : err)))),
      closeOthers: () => closeOtherCards(doc, "sharing"),
      uiLanguage: () => (I18N.lang),
      packs: () => loadEveryPack(),
      tIn: (code) => tIn(code),
      autonym: packAutonym,
    }) || null;
  mount(mountPhones, doc, {
    t: tt,
    has,
    invoke,
    listen,
    flash: (text) => flash(text),
    settings: () => page.settings,
    closeOthers: () => closeOtherCards(doc, "phones"),
    uiLanguage: () => I18N.lang,
    packs: () => loadEveryPack(),
    tIn: (code) => tIn(code),
    autonym: packAutonym,
    languageName: talkLanguageName,
  });
  quiet(
    invoke("nearby_status").then((n) => {
      if (n && n.on === true && sharing) sharing.showSharing(true, n);
    })
  );

  if (sample !== "show" && sample !== "idle") {
    let waiting = false;
    try {
      waiting = (await invoke("wait_for_speech")) === true;
    } catch (err) {
      waiting = false;
    }
    let modeState = null;
    try {
      modeState = await (modeSwitch && modeSwitch.state ? modeSwitch.state : invoke("mode_state"));
    } catch (err) {
      modeState = null;
    }
    const kept = store ? keptOnReload(store) : "";
    const fresh = store ? takeNewMeeting(store) : false;
    const carried = store ? meetingKeptOnReload(store) : 0;
    const decision = startOnLoad(startInputs(waiting, modeState, kept, fresh));
    if (decision !== "start") page.idleNow = decision;
    if (decision === "start" && carried) {
      // Loaded again during a meeting: it goes on as it was, with its clock and the lines said so far.
      if (live) live.since(carried);
      quiet(invoke("start"));
      await catchUp();
    } else if (decision === "start") {
      remindAtStart(el("remind"), page.settings, tt);
      quiet(invoke("start"));
    } else {
      // An idle page shows no warm-up: nothing is getting ready until a run starts.
      if (ready) ready.readyGone(false);
      if (status) quiet(status.idle(decision === "wait"));
      // Listening was stopped: the caption area says so and offers to listen again, as the tray does.
      if (decision === "hold") showAction(tt("captions.stopped_by_user"), [{ key: "tray.start", run: startAgain }]);
    }
  }

  quiet(
    invoke("system_check", { dir: null }).then((r) => {
      if (status && r && Array.isArray(r.warnings)) status.systemCheck(r.warnings);
    })
  );
  root.dataset.ready = "1";
}

window.tavroCaptions = { page, onEngine: engineEvent, applySettings, linesKept: () => (area ? area.model.lines.length : 0) };
startUp().catch((err) => console.error("captions: start-up failed", err && err.stack ? err.stack : err));
