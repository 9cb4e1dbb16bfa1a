// Asking about the meeting: the question box's tooltip. The box and its answers are not built yet: the page
// mounts it, nothing shows and no question is asked.
"use strict";

const ASK_QUICK_CHIPS = Object.freeze(["summary", "todo", "recent"]);

function askAnswerHtml(state, t, escape, timeOf, text) {
  return "";
}

// askTitle: the field's tooltip: where answers come from, and the ask shortcut when there is one.
function askTitle(t, keys, mac) {
  const title = t("ask.note");
  if (!keys) return title;
  const label = (typeof keyLabel === "function" ? keyLabel : require("../shared/shortcut-keys.js").keyLabel)(keys, mac);
  return title + " " + t("ask.shortcut", { keys: label });
}

function mountAsk(box, options = {}) {
  return {
    focus: () => {},
    ask: () => {},
    answer: () => false,
    reset: () => {},
    redraw: () => {},
    hint: () => {},
    relabel: () => {},
  };
}

if (typeof module === "object" && module.exports) {
  module.exports = { ASK_QUICK_CHIPS, askAnswerHtml, askTitle, mountAsk };
}
