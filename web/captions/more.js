// The ⋯ menu of the captions window: where a chosen window position goes. The menu itself is not built yet:
// the page mounts it on the ⋯ button, and opening it shows nothing.
"use strict";

const IN_HEADER = Object.freeze(["pause-tool", "mark-tool", "whisper-tool", "notes-tool", "more-tool", "close"]);
const POSITIONS = Object.freeze(["floating", "bottom", "top"]);
const MENU_ROOM_MOST = 960; // logical px the window may grow for the menu
const MENU_GAP = 16; // px: 8 from the captions, 8 from the screen's edge

// positionPatch: the settings of a position picked in the menu; a position also ends mini captions.
function positionPatch(position) {
  return { caption_position: POSITIONS.includes(position) ? position : "floating", caption_mini: false };
}

function mountMore(tool, menu, options = {}) {
  return { open: () => {}, close: () => Promise.resolve() };
}

if (typeof module === "object" && module.exports) {
  module.exports = { IN_HEADER, POSITIONS, MENU_ROOM_MOST, MENU_GAP, positionPatch, mountMore };
}
