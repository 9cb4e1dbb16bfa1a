// Correcting a heard term for the rest of the meeting from a history line's words: not built yet; the page
// watches the history and nothing is offered.
"use strict";

function watchTermFix(hist, lineOf, api) {
  return {};
}
