// The one icon family of all windows: line drawings on a 24 x 24 grid with no fill, stroke or style of their
// own; they take the colour of the text they sit in, and the stylesheets give them a 1.5 stroke. Settings is
// the sliders, never a gear. Every page loads this script first among its scripts.
//
//   button.innerHTML = icon("mic") + esc(label);       // markup of an inline picture
//   <svg data-icon="sliders"></svg>                    // filled at load, or by fillIcons(root)
"use strict";

const ICON_VIEWBOX = "0 0 24 24";

const ICON_SET = {
  home: '<path d="M4 10.5L12 4l8 6.5"/><path d="M6 9v10h12V9"/><path d="M10 19v-5h4v5"/>',
  notes: '<path d="M6 3h9l3 3v15H6z"/><path d="M9 10h6M9 13.5h6M9 17h4"/>',
  book: '<path d="M5 4.5A1.5 1.5 0 0 1 6.5 3H19v15H6.5A1.5 1.5 0 0 0 5 19.5z"/><path d="M5 19.5A1.5 1.5 0 0 0 6.5 21H19v-3"/>',
  pause: '<path d="M8.5 5v14M15.5 5v14"/>',
  play: '<path d="M8 5.5v13l10-6.5z"/>',
  stop: '<rect x="6" y="6" width="12" height="12" rx="2.5"/>',
  chev: '<path d="M9.5 6l6 6-6 6"/>',
  down: '<path d="M6 9.5l6 6 6-6"/>',
  back: '<path d="M14.5 6l-6 6 6 6"/>',
  check: '<path d="M5.25 12.6l4.5 4.5 9-9.6"/>',
  x: '<path d="M6 6l12 12M18 6L6 18"/>',
  globe: '<circle cx="12" cy="12" r="8.5"/><path d="M3.5 12h17"/><path d="M12 3.5c2.5 2.6 3.5 5.4 3.5 8.5s-1 5.9-3.5 8.5c-2.5-2.6-3.5-5.4-3.5-8.5s1-5.9 3.5-8.5z"/>',
  lock: '<rect x="5" y="10.5" width="14" height="10" rx="2"/><path d="M8 10.5V7.5a4 4 0 0 1 8 0v3"/>',
  mic: '<rect x="9" y="3" width="6" height="11" rx="3"/><path d="M5.5 11a6.5 6.5 0 0 0 13 0"/><path d="M12 17.5V21"/>',
  micoff: '<rect x="9" y="3" width="6" height="11" rx="3"/><path d="M5.5 11a6.5 6.5 0 0 0 13 0"/><path d="M12 17.5V21"/><path d="M4 4l16 16"/>',
  phone: '<rect x="7" y="2.5" width="10" height="19" rx="2.5"/><path d="M11 18.5h2"/>',
  save: '<path d="M5 4h11l3 3v13H5z"/><path d="M8 4v5h7V4"/><rect x="8" y="13" width="8" height="7"/>',
  rewind: '<path d="M4.5 12a7.5 7.5 0 1 0 2.2-5.3"/><path d="M4.5 4v3.5H8"/><path d="M12 8v4l2.5 2"/>',
  star: '<path d="M12 3.5l2.6 5.3 5.9.9-4.3 4.1 1 5.8L12 16.9l-5.2 2.7 1-5.8-4.3-4.1 5.9-.9z"/>',
  up: '<path d="M12 19V5M6 11l6-6 6 6"/>',
  chat: '<path d="M4 5h16v11H9l-5 4z"/><path d="M8 9h8M8 12.5h5"/>',
  text: '<path d="M5 6V4.5h14V6"/><path d="M12 4.5v15M9 19.5h6"/>',
  monitor: '<rect x="3" y="4" width="18" height="12" rx="1.5"/><path d="M12 16v4M8 20h8"/>',
  video: '<rect x="3" y="4" width="18" height="13" rx="1.5"/><path d="M10 8v5l4.5-2.5z"/><path d="M8 20.5h8"/>',
  help: '<circle cx="12" cy="12" r="8.5"/><path d="M9.5 9.5a2.5 2.5 0 1 1 4 2c-.9.6-1.5 1.2-1.5 2.2"/><path d="M12 16.8v.2"/>',
  out: '<path d="M10 4H5v16h5"/><path d="M14 8l4 4-4 4M9 12h9"/>',
  captions: '<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M7 12h4M13 12h4M7 15.5h7M16 15.5h1"/>',
  translate: '<path d="M4 5.5h8M8 4v1.5c0 3.5-1.5 6-4 7.5M6 8.5c1 2 2.8 3.5 5 4.2"/><path d="M12.5 20l4-9 4 9M14 17h5"/>',
  shield: '<path d="M12 3l7 2.5v6c0 4.3-3 7.8-7 9.5-4-1.7-7-5.2-7-9.5v-6z"/><path d="M9 12l2.2 2.2L15.5 10"/>',
  sliders: '<path d="M4 8h9M17 8h3M4 16h3M11 16h9"/><circle cx="15" cy="8" r="2"/><circle cx="9" cy="16" r="2"/>',
  info: '<circle cx="12" cy="12" r="8.5"/><path d="M12 11v5.5"/><path d="M12 7.8v.2"/>',
  ear: '<path d="M7 9.5a5 5 0 0 1 10 0c0 3-2.5 4-3 6.5-.4 2.2-1.7 4-3.8 4A3.2 3.2 0 0 1 7 17"/><path d="M10 10a2 2 0 0 1 4 0c0 1.2-1 1.7-1.5 2.5"/>',
  account: '<circle cx="12" cy="8.5" r="3.5"/><path d="M5 20c.8-3.6 3.6-5.5 7-5.5s6.2 1.9 7 5.5"/>',
  more: '<path d="M6 12h.01M12 12h.01M18 12h.01"/>',
  copy: '<rect x="8" y="8" width="12" height="12" rx="2"/><path d="M16 8V5.5A1.5 1.5 0 0 0 14.5 4h-9A1.5 1.5 0 0 0 4 5.5v9A1.5 1.5 0 0 0 5.5 16H8"/>',
  share: '<path d="M12 15V3.5M8 7.5l4-4 4 4"/><path d="M8 11H6v9.5h12V11h-2"/>',
  trash: '<path d="M4.5 6.5h15M9.5 6.5V4h5v2.5"/><path d="M6.5 6.5l1 13.5h9l1-13.5"/><path d="M10.5 10.5v6M13.5 10.5v6"/>',
  laptop: '<rect x="5" y="5" width="14" height="10" rx="1.5"/><path d="M3 18.5h18"/>',
  people: '<circle cx="9" cy="8.5" r="3"/><path d="M3.5 19c.6-3 2.7-4.8 5.5-4.8s4.9 1.8 5.5 4.8"/><path d="M15 5.7a3 3 0 0 1 0 5.6M17 14.5c1.8.6 3 2.2 3.5 4.5"/>',
  speaker: '<path d="M4 9.5h3.5L12 5.5v13l-4.5-4H4z"/><path d="M15.5 9.5a3.5 3.5 0 0 1 0 5M18 7a7 7 0 0 1 0 10"/>',
  chip: '<rect x="7" y="7" width="10" height="10" rx="1.5"/><path d="M10 3.5V7M14 3.5V7M10 17v3.5M14 17v3.5M3.5 10H7M3.5 14H7M17 10h3.5M17 14h3.5"/>',
  folder: '<path d="M3.5 6.5A1.5 1.5 0 0 1 5 5h4.5l2 2.5H19a1.5 1.5 0 0 1 1.5 1.5v9A1.5 1.5 0 0 1 19 19.5H5A1.5 1.5 0 0 1 3.5 18z"/>',
  search: '<circle cx="10.5" cy="10.5" r="6"/><path d="M15 15l5 5"/>',
  warn: '<path d="M12 4l9 15.5H3z"/><path d="M12 10v4.5"/><path d="M12 17v.2"/>',
  plus: '<path d="M12 5v14M5 12h14"/>',
  min: '<path d="M5 12h14"/>',
  download: '<path d="M12 4v11M7 10.5l5 5 5-5"/><path d="M5 20h14"/>',
  upload: '<path d="M12 16V5M7 9.5l5-5 5 5"/><path d="M5 20h14"/>',
  reset: '<path d="M19.5 12A7.5 7.5 0 1 1 6.9 6.5"/><path d="M19.5 4.5V9H15"/>',
  resume: '<path d="M8 5.5v13l10-6.5z"/>',
  face: '<rect x="6" y="2.5" width="12" height="19" rx="2"/><path d="M6 12h12"/><path d="M9 6h6M9 8.5h4M9 15.5h6M9 18h4"/>',
  shrink: '<path d="M9 4v5H4M15 4v5h5M9 20v-5H4M15 20v-5h5"/>',
  replay: '<path d="M4.5 12a7.5 7.5 0 1 0 7.5-7.5c-2.3 0-4.3 1-5.7 2.6"/><path d="M5.5 3.5v4h4"/>',
  hand: '<path d="M8 14V7a1.5 1.5 0 0 1 3 0v4"/><path d="M11 11V5a1.5 1.5 0 0 1 3 0v6"/><path d="M14 11V7a1.5 1.5 0 0 1 3 0v7a7 7 0 0 1-7 7 6 6 0 0 1-4.7-2.3l-2.7-3.5a1.5 1.5 0 0 1 2.4-1.8L8 16.5V14"/>',
  "arrow-down": '<path d="M12 5v14M6 13l6 6 6-6"/>',
  "play-circle": '<circle cx="12" cy="12" r="8.5"/><path d="M10 8.5v7l5.5-3.5z"/>',
  headphones: '<path d="M4 15v-3a8 8 0 0 1 16 0v3"/><rect x="4" y="14" width="4" height="6" rx="1.5"/><rect x="16" y="14" width="4" height="6" rx="1.5"/>',
  calendar: '<rect x="4" y="5.5" width="16" height="14.5" rx="2"/><path d="M4 10h16M8.5 3.5v4M15.5 3.5v4"/>',
  wave: '<path d="M4 10v4M8 7v10M12 4v16M16 7v10M20 10v4"/>',
};

// icon: the markup of an inline picture of `name`; throws for a name the set lacks.
function icon(name, cls = "i") {
  if (!Object.prototype.hasOwnProperty.call(ICON_SET, name)) throw new Error("there is no icon named " + name);
  return '<svg class="' + cls + '" viewBox="' + ICON_VIEWBOX + '" aria-hidden="true">' + ICON_SET[name] + "</svg>";
}

// fillIcons: draws every empty picture under `root` that carries data-icon; an unknown name stays empty.
function fillIcons(root) {
  for (const svg of root.querySelectorAll("svg[data-icon]")) {
    if (svg.firstChild) continue;
    const name = svg.getAttribute("data-icon");
    if (!Object.prototype.hasOwnProperty.call(ICON_SET, name)) continue;
    svg.setAttribute("viewBox", ICON_VIEWBOX);
    svg.setAttribute("aria-hidden", "true");
    svg.innerHTML = ICON_SET[name];
  }
}

if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", () => fillIcons(document), { once: true });
else fillIcons(document);
