// The narrow-layout test the pages share: on the desktop a media query list that matches while the window is
// 700 px wide or narrower (a window snapped narrower than its minimum), when its pages show one screen at a time.
//
//   const narrow = phoneQuery(); narrow.matches; narrow.addEventListener("change", relayout);
"use strict";

const PHONE_NARROW_QUERY = "(max-width: 700px)";

// phoneQuery: the query list of the narrow layout, or a list that never matches where media queries are missing.
function phoneQuery(win = window) {
  if (win && typeof win.matchMedia === "function") return win.matchMedia(PHONE_NARROW_QUERY);
  return { matches: false, media: PHONE_NARROW_QUERY, addEventListener() {}, removeEventListener() {} };
}
