// The floating window's ask field under the captions: not built yet; the page mounts it and nothing shows
// (questions are asked in the ask view).
"use strict";

const ASK_BAR_CHIPS = Object.freeze(["summary", "todo", "recent"]);

function askBarHtml(t, escape) {
  return "";
}

function mountAskBar(box, options) {
  return { hint: () => {} };
}

if (typeof module === "object" && module.exports) {
  module.exports = { ASK_BAR_CHIPS, askBarHtml, mountAskBar };
}
