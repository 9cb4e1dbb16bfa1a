// Marked moments of a meeting: not built yet; the page mounts the list and it stays empty (nothing is marked).
"use strict";

function mountMarks(box, options = {}) {
  return {
    mark: () => {},
    toggle: () => {},
    has: () => false,
    list: () => [],
    redraw: () => {},
  };
}

// touchOnly: whether the only pointer is a coarse one (a touch screen without a mouse).
function touchOnly(win = window) {
  if (!win || typeof win.matchMedia !== "function") return false;
  return win.matchMedia("(pointer: coarse)").matches && !win.matchMedia("(any-pointer: fine)").matches;
}

// markKeys: the mark shortcut's keys as the user sees them; none yet.
function markKeys() {
  return "";
}
