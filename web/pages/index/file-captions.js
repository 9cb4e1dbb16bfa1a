// Captioning a video or audio file on this computer: not built yet; the page mounts it on its card and tool
// and nothing shows.
"use strict";

function mountFileCaptions(card, tool, options) {
  const close = () => {};
  return Object.assign(close, { close }); // callable, or through its name
}
