// Keeping a viewing session's captions as a subtitle file: not built yet; the page mounts it on its card and
// tool, nothing shows and nothing is kept (it reports "not keeping" once).
"use strict";

function mountSubtitles(card, tool, { changed } = {}) {
  if (typeof changed === "function") changed({ on: false });
  const close = () => {};
  return Object.assign(close, { close }); // callable, or through its name
}

if (typeof module === "object" && module.exports) {
  module.exports = { mountSubtitles };
}
