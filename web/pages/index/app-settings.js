// The captions window's settings application, its pure part: what the settings record in force decides of the
// page (the root's classes, the tools shown, the words as heard, the end button's label, the patch that hears
// English instead). pages/index/app-apply.js applies it to the page.
"use strict";

const appText = (v) => (typeof v === "string" ? v : "");
const appObject = (v) => (v && typeof v === "object" && !Array.isArray(v) ? v : null);

const APP_END_LABELS = {
  online: "captions.bar.end_online",
  in_person: "captions.bar.end_in_person",
  watching: "captions.bar.end_watching",
  talk: "captions.bar.end_talk",
};

// appModeOf: the window's mode for a settings record, as the mode switch names it.
function appModeOf(s) {
  return modeOf(s || {});
}

// englishPatch: the settings patch that hears English instead in the window's current kind of session.
function englishPatch(settings) {
  const s = settings || {};
  if (s.profile === "viewing") return { viewing_language: "en" };
  if (s.profile === "talk") return { talk_language: "en" };
  return { meeting_language: "en" };
}

// showsBubbles: a meeting or talk that is not mini captions draws conversation bubbles.
function showsBubbles(s) {
  const o = s || {};
  return o.profile !== "viewing" && o.caption_mini !== true;
}

// showEnglishFor: whether the words as heard show under the captions.
function showEnglishFor(s) {
  const o = s || {};
  return o.show_english !== false && !sameLanguage(o) && (showsBubbles(o) || o.show_english_chosen === true);
}

// rootClasses: the root element's classes that the settings decide, each true or false.
function rootClasses(s) {
  const o = s || {};
  const same = sameLanguage(o);
  // Mini captions take the window whatever its docking, as the core's window form does.
  const mini = o.caption_mini === true && o.profile !== "viewing";
  const position = mini ? "floating" : o.caption_position || "floating";
  return {
    same,
    "no-terms": o.explain_terms === false,
    stronger: o.translation === "cloud" && !same,
    viewing: o.profile === "viewing",
    top: position === "top",
    "dock-bottom": position === "bottom" && o.profile !== "viewing",
    mini,
    bubbles: showsBubbles(o),
  };
}

// endLabelKey: the end button's long label for a mode.
function endLabelKey(mode) {
  return APP_END_LABELS[mode] || APP_END_LABELS.online;
}

// toolsShown: which tools show for the settings (ids to true or false).
function toolsShown(s) {
  const o = s || {};
  const viewing = o.profile === "viewing";
  const same = sameLanguage(o);
  const online = (o.profile === "meeting" || o.profile == null) && o.source === "system";
  return {
    "mini-tool": !viewing,
    "share-tool": !viewing,
    tell: !viewing,
    "mark-tool": !viewing,
    "keywords-tool": !viewing,
    "speech-tool": !viewing,
    "boost-tool": !viewing,
    "reply-tool": !viewing,
    recall: !viewing && !same,
    "video-lang": viewing,
    "subtitles-tool": viewing,
    "file-tool": viewing,
    "notes-tool": !viewing,
    "my-words-tool": online,
    english: !same,
    cloud: o.translation === "cloud" && !same,
    "same-pill": same,
  };
}
