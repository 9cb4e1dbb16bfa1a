// Following the newest line of the history: the history keeps its newest line in view after each line and
// each layout change. Reading earlier lines without being pulled back, the new-lines pill, the history's keys
// and the closing of a history a link opened are not built yet.
"use strict";

const FOLLOW_SLACK = 4; // px from the bottom that still count as the bottom

// atBottom: whether the list shows its end, within `slack` pixels.
function atBottom({ scrollTop, clientHeight, scrollHeight }, slack = FOLLOW_SLACK) {
  return scrollTop + clientHeight >= scrollHeight - slack;
}

// mountFollowLatest: the following of `list`; every call settles it at the bottom.
function mountFollowLatest(list, pill, options = {}) {
  const settle = () => {
    if (list) list.scrollTop = list.scrollHeight;
  };
  return { added: settle, stick: settle, follow: settle, stop: () => {}, following: () => true };
}

// mountJumpBack: a history opened at a line by a link stays open until closed by hand.
function mountJumpBack(options = {}) {
  return { start: () => {}, end: () => {}, docked: () => {}, active: () => false };
}

if (typeof module === "object" && module.exports) {
  module.exports = { FOLLOW_SLACK, atBottom, mountFollowLatest, mountJumpBack };
}
