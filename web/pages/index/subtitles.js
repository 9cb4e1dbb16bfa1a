// Keeping a viewing session's captions as a subtitle file: not built yet; the page mounts it on its card and
// tool, nothing shows and nothing is kept.
"use strict";

function mountSubtitles(card, tool, options) {
  const close = () => {};
  return Object.assign(close, { close }); // callable, or through its name
}
