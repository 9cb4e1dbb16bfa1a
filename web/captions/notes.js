// The meeting's live notes: the notes of a meeting with same-language captions (which has no translated notes),
// and the star of marked lines. Drawing the notes is not built yet: the page calls these and the panels stay empty.
"use strict";

// The star of a marked line, filled with the notes' star colour.
const STAR_SVG =
  '<svg viewBox="0 0 16 16" width="14" height="14" aria-hidden="true" focusable="false">' +
  '<path fill="var(--star)" d="M8 1.3l2 4.2 4.6.6-3.4 3.1.9 4.5L8 11.5l-4.1 2.2.9-4.5L1.4 6.1 6 5.5z"/></svg>';

function notesHtml(notes, t, esc, text) {
  return "";
}

function notesCardsHtml(notes, t, esc, text, done) {
  return "";
}

function nowCardHtml(notes, t, esc, text, done) {
  return "";
}

function sameLanguageNotesHtml(t, esc, model) {
  return "";
}

function slowNotesHtml(t, esc, mac) {
  return "";
}

// linesOf: the line ids of the nearest item carrying `data-lines` (ids separated by commas or spaces).
function linesOf(el) {
  const item = el && typeof el.closest === "function" ? el.closest("[data-lines]") : null;
  if (!item) return [];
  return String(item.getAttribute("data-lines"))
    .split(/[\s,]+/)
    .filter((s) => /^\d+$/.test(s))
    .map(Number);
}

// topicHeaders: a map from a topic's starting line id to its title.
function topicHeaders(notes) {
  return new Map();
}
