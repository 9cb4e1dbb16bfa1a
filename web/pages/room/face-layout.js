// The room window's face-to-face layout over pages/room/face.js: whether it is on and fits, turning it on and
// off with the user's own speech session, the `my-speech` events, and drawing both halves and the user's chip.
// The far half's words come from the far language's own pack. Every text of the two people and every field of
// a `my-speech` event is outside input: it reaches markup only escaped.
"use strict";

const FACE_NEXT_KEY = "tavro.face_next";
const FACE_TAB_KEY = "face";
// The page's caption flow and its view of personal details, handed in by pages/room/room.js once mounted.
const facePage = { flow: null, personal: null };

const faceLocal = (() => {
  try {
    return window.localStorage;
  } catch (e) {
    return null;
  }
})();

// takeFaceNext: the start window's one-time request for face to face, removed as it is read.
function takeFaceNext() {
  if (!faceLocal) return false;
  try {
    const asked = faceLocal.getItem(FACE_NEXT_KEY) === "1";
    if (faceLocal.getItem(FACE_NEXT_KEY) !== null) faceLocal.removeItem(FACE_NEXT_KEY);
    return asked;
  } catch (e) {
    return false;
  }
}

// faceFlags: at load, the layout is on for a tab that had it, or when the start window asked for it.
function faceFlags() {
  let tab = false;
  try {
    tab = !!roomStore && roomStore.getItem(FACE_TAB_KEY) === "1";
  } catch (e) {
    tab = false;
  }
  const asked = takeFaceNext();
  room.face = tab || asked;
  room.mineModel = faceModel();
}

// faceShown: the split is on screen: on, turned on by this page, and no sample showing.
function faceShown() {
  return room.face && room.faceSet && !room.sampleSaved;
}

// showFaceLayout: the split or the one-screen layout, as the page's state says.
function showFaceLayout() {
  const shown = faceShown();
  root.classList.toggle("face", shown);
  el("halves").hidden = !shown;
  el("mine").hidden = !shown;
}

// fitFace: the layout against the pair and the settings; one that no longer fits turns off.
function fitFace() {
  const s = room.settings || {};
  room.faceFit = !sameLanguage(s) && faceFits(room.pair, s.profile);
  el("face-tool").hidden = !room.faceFit;
  if (room.face && !room.faceFit) setFace(false);
}

// setFace: the layout on or off; `now` false keeps the user's side waiting until the captions start.
function setFace(on, now = true) {
  room.face = !!on;
  room.faceSet = room.face;
  try {
    if (roomStore) roomStore.setItem(FACE_TAB_KEY, room.face ? "1" : "0");
  } catch (e) {
    // storage refused: the layout just does not survive a reload
  }
  showFaceLayout();
  const tool = el("face-tool");
  tool.classList.toggle("on", room.face);
  tool.setAttribute("aria-pressed", String(room.face));
  tool.title = t(room.face ? "room.face.tool_off" : "room.face.tool");
  room.mineModel = faceModel();
  room.mineLater = room.face && !now;
  if (room.face && now) quiet(call("my_speech_start"));
  else if (!room.face) quiet(call("my_speech_stop"));
  renderFace();
}

// startMine: the meeting has (re)started: the user's side starts too; `waiting` only one that waited for it.
function startMine(waiting = false) {
  if (!room.face || !room.faceSet || (waiting && !room.mineLater)) return;
  room.mineLater = false;
  quiet(call("my_speech_start"));
  renderFace();
}

// onFaceNext: another window's change of the start window's key: taken, and followed when it can be.
function onFaceNext(ev) {
  if (!ev || ev.key !== FACE_NEXT_KEY || ev.newValue !== "1") return;
  takeFaceNext();
  if (!room.face && room.faceFit) setFace(true, true);
}

// onMine: one event of the user's own speech session.
function onMine(ev) {
  if (!room.face) return;
  const e = ev && ev.payload && typeof ev.payload === "object" ? ev.payload : null;
  if (!e) return;
  room.mineModel = faceApply(room.mineModel, e, Date.now());
  const mine = room.mineModel.mine;
  const newest = mine[mine.length - 1];
  // The user's newest translated line names the far half's language.
  if (e.kind === "line" && e.lang && typeof e.lang === "object" && !asHeard(e) && newest && newest.id === e.id) {
    const target = roomText(e.lang.target);
    if (target) mine[mine.length - 1] = Object.assign({}, newest, { lang: target });
  }
  renderFace();
}

// farWords: the translator of the far half's language, its pack fetched once when the language becomes it (one
// that cannot be fetched reads as English); the halves are drawn again when it arrives, if that language is
// still the far one.
function farWords(lang) {
  const loaded = lang === "en" || lang === I18N.lang || Object.prototype.hasOwnProperty.call(I18N.packs, lang);
  if (!loaded && room.farPackLang !== lang) {
    room.farPackLang = lang;
    quiet(
      loadPack(lang).then(() => {
        if (room.farPackLang === lang) renderFace();
      }),
    );
  }
  room.farPack = tIn(loaded ? lang : "en");
  return room.farPack;
}

// faceHide: a text with its personal details as the page's tokens. Every text of the halves is hidden here
// once, the flow's draft already was: a second pass would drop the tokens.
const faceHide = (s) => (facePage.personal ? facePage.personal.hide(s) : String(s == null ? "" : s));
const faceShow = (s) => (facePage.personal ? facePage.personal.html(esc(s)) : esc(s));

// theirLines: the meeting's kept lines of the other person, as the halves take them.
function theirLines() {
  const lines = facePage.flow ? facePage.flow.model.lines : [];
  return lines
    .filter((l) => !l.mine && !asHeard(l))
    .map((l) => ({ caption: faceHide(captionText(l)), source: faceHide(l.source), at: l.at, line: l }));
}

// faceNote: the near half's note area: the message under the flow, and the hint while the PC's sound is heard.
function faceNote() {
  let html = room.pending.html ? '<div class="face-pending">' + room.pending.html + "</div>" : "";
  const s = room.settings || {};
  if (s.source !== "mic" && !roomText(s.recording)) {
    html += '<p class="face-hint">' + esc(t("room.face.mic_hint")) + "</p>" +
      '<button type="button" class="act face-mic">' + esc(t("room.face.use_mic")) + "</button>";
  }
  return html ? '<div class="face-note">' + html + "</div>" : "";
}

// drawMine: the user's chip on the head bar: a dot and one line.
function drawMine(nearLang) {
  const chip = el("mine");
  const status = room.mineLater ? { text: t("room.face.later"), tone: "" } : faceStatus(room.mineModel, t, roomName(nearLang));
  chip.replaceChildren();
  const dot = doc.createElement("i");
  dot.className = "dot" + (status.tone ? " " + status.tone : "");
  const line = doc.createElement("span");
  line.textContent = status.text;
  chip.title = status.text;
  chip.append(dot, line);
}

// renderFace: both halves and the user's chip, while the layout is on.
function renderFace() {
  if (!room.face) return;
  const model = room.mineModel || faceModel();
  const theirs = theirLines();
  const flow = facePage.flow;
  const draft = flow ? flow.model.draft : null;
  const myDraft = model.draft ? visibleDraft(faceHide(model.draft.target), model.draft.masked, model.draft.unit) : "";
  const halves = faceHalves({
    theirs,
    mine: model.mine.map((l) => Object.assign({}, l, { source: faceHide(l.source), target: faceHide(l.target) })),
    myLive: model.live ? faceHide(model.live.source) : "",
    theirDraft: draft && !draft.mine ? draft.visible : "",
    theirLive: flow ? faceHide(flow.model.heard) : "",
    myDraft,
  });
  const newestTheirs = theirs.length ? theirs[theirs.length - 1].line : null;
  const nearLang = (newestTheirs && newestTheirs.target && newestTheirs.lang && roomText(newestTheirs.lang.target)) || "ko";
  const translated = model.mine.filter((l) => l.lang);
  const farLang = translated.length ? translated[translated.length - 1].lang : "en";
  const farT = farWords(farLang);
  const ctx = { t, esc, mask: faceHide, bubbles: true, group: false, langName: roomName, meanings: room.meanings };
  const tag = (lang) => '<p class="face-lang" lang="' + esc(lang) + '">' + esc(selfLanguageName(lang)) + "</p>";
  el("near").innerHTML =
    tag(nearLang) +
    '<div class="face-lines">' +
    faceHtml(halves.near, {
      esc,
      lang: nearLang,
      empty: t("room.face.near_empty", { language: roomName(nearLang) }),
      badges: (line) => '<span class="marks">' + marksAfter(line, ctx) + "</span>",
      text: faceShow,
    }) +
    "</div>" +
    faceNote();
  el("far").innerHTML =
    tag(farLang) +
    '<div class="face-lines">' +
    faceHtml(halves.far, { esc, lang: farLang, empty: farT("room.face.far_empty"), text: faceShow }) +
    "</div>";
  drawMine(nearLang);
}

// onNearClick: the near half's microphone button, else the flow's own buttons.
function onNearClick(ev) {
  const mic = ev.target && ev.target.closest ? ev.target.closest(".face-mic") : null;
  if (mic) quiet(call("save_settings", { patch: { source: "mic" } }));
  else onFlowClick(ev);
}

faceFollows.pair = fitFace;
faceFollows.pending = renderFace;
faceFollows.started = () => startMine();
faceFollows.listening = () => startMine(true);
faceFollows.redraw = renderFace;
