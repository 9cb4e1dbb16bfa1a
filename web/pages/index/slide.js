// The shared slide in the user's language: when the window offers it, when a slide is a new one (its lines'
// words changed, not only their translations), and the panel's body: each line's translation, or its words
// while the translation is still coming.
"use strict";

// slideShown: the slide is offered: turned on, in a meeting (not watching), with translated captions.
function slideShown(settings) {
  const same = sameLanguage;
  return !!settings && !!settings.slide_translation && settings.profile !== "viewing" && !same(settings);
}

// slideSources: a slide's line sources joined by line feeds ("" without a slide).
function slideSources(slide) {
  const lines = slide && Array.isArray(slide.lines) ? slide.lines : [];
  return lines.map((line) => (Array.isArray(line) && line[0] != null ? String(line[0]) : "")).join("\n");
}

// newSlide: whether `e` shows other lines than `before`; more translations of the same lines are not new.
function newSlide(before, e) {
  return slideSources(before) !== slideSources(e);
}

// slideHtml: one paragraph a line, its words as heard in the secondary look until translated.
function slideHtml(e, t, esc) {
  const lines = e && Array.isArray(e.lines) ? e.lines : [];
  return lines
    .filter((line) => Array.isArray(line) && (line[0] || line[1]))
    .map((line) => (line[1] ? "<p>" + esc(String(line[1])) + "</p>" : '<p class="orig">' + esc(String(line[0])) + "</p>"))
    .join("");
}
