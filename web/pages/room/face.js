// Face to face: two people across a table with one laptop lying flat between them. The room view splits in
// two halves: the far one, turned towards the other person, in their language; the near one in the user's.
// The other person's words come from the meeting's lines, the user's from the user's own speech session (the
// `my-speech` events). In each half the reader's own words are small and the other's large.
//
// Pure functions: the room page holds the model of the user's side, applies each event to it and draws the
// halves from it. Every text that reaches markup is escaped; the status texts are plain, for textContent.
"use strict";

const FACE_KEEP = 60; // the user's lines kept in memory
const FACE_SHOWN = 8; // lines shown per half

// The notices the divider reports, and the tone of each.
const FACE_NOTICES = {
  "translation-warming": ["room.face.warming", "on"],
  "recognition-slow": ["room.face.slow", "warn"],
  "recognition-on-cpu": ["room.face.slow", "warn"],
  "falling-behind": ["room.face.slow", "warn"],
  "translation-unavailable": ["room.face.no_translation", "warn"],
};

// The failure codes with a text of their own.
const FACE_FAILURES = {
  "meeting-first": "room.face.meeting_first",
  "korean-missing": "speak.failed.korean_missing",
  "models-missing": "speak.failed.models_missing",
};

// Each language named in itself.
const LANGUAGE_NAMES = { en: "English", ko: "한국어", ja: "日本語", zh: "中文", es: "Español" };

function faceText(value) {
  return typeof value === "string" ? value : "";
}

function faceId(value) {
  return (typeof value === "number" && Number.isFinite(value)) || (typeof value === "string" && value !== "");
}

// faceModel: an empty model of the user's side.
function faceModel() {
  return { mine: [], live: null, draft: null, state: null, notice: null, memoryUnknown: false, heat: null };
}

// asHeard: a line whose source and target languages are the same: the other person heard by the user's
// session, whose words their own side already shows from the meeting.
function asHeard(e) {
  const lang = e && e.lang;
  return !!lang && typeof lang === "object" && faceText(lang.source) !== "" && lang.source === lang.target;
}

// withoutSentence: `live` and `draft` cleared when they carry `id`.
function withoutSentence(model, id) {
  return {
    ...model,
    live: model.live && model.live.id === id ? null : model.live,
    draft: model.draft && model.draft.id === id ? null : model.draft,
  };
}

// faceLine: the user's line that a "line" event makes, dated `at`.
function faceLine(e, at) {
  const source = faceText(e.source);
  const target = faceText(e.target);
  return { id: e.id, source, target: target || source, untranslated: !target || e.untranslated === true, at };
}

// faceApply: the model after event `e`, arrived at `now` (ms); `model` itself is not changed. An event with
// missing fields changes nothing.
function faceApply(model, e, now) {
  const next = { ...model, mine: model.mine.slice() };
  if (!e || typeof e !== "object") return next;
  switch (e.kind) {
    case "state": {
      if (typeof e.state !== "string") return next;
      next.state = e;
      if (e.state !== "listening") {
        next.live = null;
        next.draft = null;
      }
      if (e.state === "listening" || e.state === "loading") next.notice = null;
      return next;
    }
    case "partial": {
      if (!faceId(e.id) || asHeard(e)) return next;
      const source = [faceText(e.source), faceText(e.tail)].filter((part) => part !== "").join(" ");
      next.live = { id: e.id, source };
      return next;
    }
    case "draft": {
      if (!faceId(e.id) || asHeard(e)) return next;
      next.draft = { id: e.id, target: faceText(e.target), masked: e.masked || 0, unit: e.masked_unit };
      return next;
    }
    case "line": {
      if (!faceId(e.id)) return next;
      const cleared = withoutSentence(next, e.id);
      if (asHeard(e)) return cleared;
      const index = cleared.mine.findIndex((line) => line.id === e.id);
      if (index >= 0) cleared.mine[index] = faceLine(e, cleared.mine[index].at);
      else cleared.mine.push(faceLine(e, now));
      if (cleared.mine.length > FACE_KEEP) cleared.mine = cleared.mine.slice(-FACE_KEEP);
      return cleared;
    }
    case "discard":
      return faceId(e.id) ? withoutSentence(next, e.id) : next;
    case "notice": {
      if (typeof e.notice !== "string") return next;
      if (e.notice === "gpu-memory-unknown") next.memoryUnknown = true;
      else if (e.notice === "heat") next.heat = e.paused === true ? { level: faceText(e.level) } : null;
      else next.notice = e;
      return next;
    }
    default:
      return next;
  }
}

// byTime: the items in order of `at` (stable), the last `shown` of them.
function byTime(items, shown) {
  return items
    .map((item, index) => ({ item, index }))
    .sort((a, b) => (a.item.at || 0) - (b.item.at || 0) || a.index - b.index)
    .map(({ item }) => item)
    .slice(-shown);
}

function liveItem(who, text) {
  return { who, text, at: null, live: true, line: null };
}

// faceHalves: the near half (the user's language) and the far half (the other person's). `theirs` are the
// other person's lines as {caption, source, at, line}; `mine` the model's lines; the drafts and live words are
// texts, empty or null when there are none.
function faceHalves(parts, shown = FACE_SHOWN) {
  const theirs = (parts && parts.theirs) || [];
  const mine = (parts && parts.mine) || [];
  const near = byTime(
    [
      ...theirs.map((l) => ({ who: "other", text: faceText(l.caption), at: l.at, live: false, line: l.line || null })),
      ...mine.map((l) => ({ who: "own", text: faceText(l.source), at: l.at, live: false, line: null })),
    ],
    shown,
  );
  const far = byTime(
    [
      ...mine.map((l) => ({ who: "other", text: faceText(l.target), at: l.at, live: false, line: null })),
      ...theirs.map((l) => ({ who: "own", text: faceText(l.source), at: l.at, live: false, line: null })),
    ],
    shown,
  );
  const myLive = faceText(parts && parts.myLive);
  const theirDraft = faceText(parts && parts.theirDraft);
  const theirLive = faceText(parts && parts.theirLive);
  const myDraft = faceText(parts && parts.myDraft);
  if (myLive) near.push(liveItem("own", myLive));
  if (theirDraft) near.push(liveItem("other", theirDraft));
  if (theirLive) far.push(liveItem("own", theirLive));
  if (myDraft) far.push(liveItem("other", myDraft));
  return { near, far };
}

// faceHtml: the markup of one half. `esc` escapes text; `text`, when given, masks personal details and
// escapes; `badges` gives a meeting line's check marks as markup.
function faceHtml(items, { esc, lang, empty, badges, text }) {
  const langAttr = ' lang="' + esc(faceText(lang)) + '"';
  if (!items || items.length === 0) return '<p class="face-empty"' + langAttr + ">" + esc(empty) + "</p>";
  const shown = typeof text === "function" ? text : esc;
  let now = -1;
  items.forEach((item, index) => {
    if (item.who === "other") now = index;
  });
  return items
    .map((item, index) => {
      const classes = ["say", item.who === "own" ? "own" : "other"];
      if (index === now) classes.push("now");
      if (item.live) classes.push("speaking");
      let html = '<p class="' + classes.join(" ") + '">' + shown(faceText(item.text));
      if (item.live) html += '<span class="mask"> …</span>';
      if (item.line && typeof badges === "function") html += badges(item.line);
      return html + "</p>";
    })
    .join("");
}

// faceFailed: the divider's text for a "failed" state.
function faceFailed(state, t) {
  if (state.code === "no-room") {
    if (state.free_mb == null) return t("room.face.no_room_unknown", { needed: state.needed_mb });
    return t("room.face.no_room", { free: state.free_mb, needed: state.needed_mb });
  }
  if (FACE_FAILURES[state.code]) return t(FACE_FAILURES[state.code]);
  return t("speak.failed.other", { error: faceText(state.error) || faceText(state.code) });
}

// faceState: the divider's {text, tone} by the state rules, first match.
function faceState(model, t, language) {
  const state = model.state;
  if (!state) return { text: t("room.face.starting"), tone: "" };
  if (state.state === "failed") return { text: faceFailed(state, t), tone: "warn" };
  if (state.state === "permission") {
    return { text: t(state.denied === true ? "speak.mic_denied" : "speak.mic_asking"), tone: "warn" };
  }
  if (state.state === "loading") return { text: t("room.face.starting"), tone: "" };
  if (state.state === "waiting") return { text: t("room.face.waiting"), tone: "warn" };
  if (model.heat) return { text: t("captions.heat_paused"), tone: "warn" };
  const notice = model.notice && FACE_NOTICES[model.notice.notice];
  if (notice) return { text: t(notice[0]), tone: notice[1] };
  return { text: t("room.face.listening", { language }), tone: "on" };
}

// faceStatus: the divider's plain text and tone ("on", "warn" or "") for the user's side.
function faceStatus(model, t, language) {
  const status = faceState(model, t, language);
  const shown = model.state ? model.state.state : null;
  if (model.memoryUnknown && shown !== "failed" && shown !== "permission") {
    status.text += " · " + t("room.face.memory_unknown");
  }
  return status;
}

// faceFits: face to face fits a meeting whose pair is English into Korean or not named yet, never a video.
function faceFits(pair, profile) {
  if (profile === "viewing") return false;
  if (!pair || !pair.source || !pair.target) return true;
  return pair.source === "en" && pair.target === "ko";
}

// turnIsMine: by turns on one device, the user's lines run opposite to the meeting's pair.
function turnIsMine(line, pair) {
  const lang = line && line.lang;
  if (!lang || !pair || !lang.source || !lang.target) return false;
  return lang.source === pair.target && lang.target === pair.source;
}

// turnSides: the user's lines as the model keeps them, and the other person's lines as they came.
function turnSides(lines, pair) {
  const theirs = [];
  const mine = [];
  for (const line of lines || []) {
    if (!line || typeof line !== "object") continue;
    if (turnIsMine(line, pair)) mine.push(faceLine(line, line.at));
    else if (!asHeard(line)) theirs.push(line);
  }
  return { theirs, mine };
}

// turnStatus: the divider by turns: whose turn it is, in the language of the one who holds it.
function turnStatus({ mine, unheard, heat, near, far }, t) {
  if (unheard) return { text: t("room.face.turn_unheard", { language: selfLanguageName(near) }), tone: "warn" };
  if (heat) return { text: t("captions.heat_paused"), tone: "warn" };
  if (mine) return { text: t("room.face.turn_mine", { language: selfLanguageName(near) }), tone: "on" };
  return { text: t("room.face.turn_theirs", { language: selfLanguageName(far) }), tone: "on" };
}

// selfLanguageName: the language of `code` named in itself; the code itself when it names no language.
function selfLanguageName(code) {
  const text = faceText(code);
  const base = text.split(/[-_]/)[0].toLowerCase();
  if (Object.prototype.hasOwnProperty.call(LANGUAGE_NAMES, base)) return LANGUAGE_NAMES[base];
  try {
    const name = new Intl.DisplayNames([text], { type: "language", fallback: "none" }).of(text);
    return name || text;
  } catch {
    return text;
  }
}
