// The floating window's views: below 900 px there is no room for the notes column beside the captions, so the
// captions, the notes and the ask box become three views picked by tabs. The tabs' own buttons are wired by
// the page.
"use strict";

const VIEWS = Object.freeze(["captions", "notes", "ask"]);
const SIDE_COLUMN_FROM = 900; // px: from this width the column fits beside the captions

// tabbedFor: whether the window shows tabs: the floating window (not watching, not mini, not docked) narrower
// than the side column needs.
function tabbedFor({ width, viewing, mini, docked } = {}) {
  return !viewing && !mini && !docked && Number.isFinite(width) && width < SIDE_COLUMN_FROM;
}

// viewAfter: the view once the column opened or closed: for a question the ask view, the notes when their
// tab was picked, else the ask view stays and any other view gives the notes.
function viewAfter({ open, ask, notes, current } = {}) {
  if (!open) return "captions";
  if (ask) return "ask";
  if (notes) return "notes";
  return current === "ask" ? "ask" : "notes";
}

if (typeof module === "object" && module.exports) {
  module.exports = { VIEWS, SIDE_COLUMN_FROM, tabbedFor, viewAfter };
}
