// The caption look: the user's caption font, line spacing and contrast as root classes, the backdrop (the
// panel's tint and the window's opacity) as custom properties and classes, and the caption sizes of the room
// view and the phone. Loaded by the pages that show captions; each page calls applyLook and applyBackdrop from
// its settings handler and again when the system's contrast setting changes (followSystemContrast). The caption
// size, tint and opacity take their defaults and ranges from the settings schema (shared/settings-schema.js).
"use strict";

// The accepted values of each setting; a value outside its list counts as the list's first.
const LOOK = {
  fonts: ["default", "rounded", "legible", "dyslexic"],
  spacings: ["normal", "wide", "wider"],
  contrasts: ["auto", "white", "yellow"],
};

const CAPTION_PX = settingDefault("caption_size"); // the caption window's default caption size
const PHONE_CAPTION_PX = 28;
const PHONE_CAPTION_MIN = 22;
const PHONE_CAPTION_MAX = 40;
const HALO_BELOW = 0.15; // a tint under this gives the text a halo that reads over any picture
const TINT_RANGE = settingRange("caption_bg");
const TINT_DEFAULT = settingDefault("caption_bg"); // the floating window's own glass
const WINDOW_OPACITY_RANGE = settingRange("window_opacity");
const WINDOW_OPACITY_MIN = WINDOW_OPACITY_RANGE.min;
const WINDOW_OPACITY_DEFAULT = settingDefault("window_opacity");

function lookPick(list, v) {
  return list.indexOf(v) >= 0 ? v : list[0];
}

// lookSystemContrast: {forced, more} of the system's contrast settings; without media queries neither.
function lookSystemContrast(win) {
  const matches = function (query) {
    try {
      return !!(win && win.matchMedia && win.matchMedia(query).matches);
    } catch (e) {
      return false;
    }
  };
  return { forced: matches("(forced-colors: active)"), more: matches("(prefers-contrast: more)") };
}

// lookClasses: the root classes of the settings' caption look, in the order font, spacing, contrast. "auto"
// contrast follows the system: its forced colours give contrast-system, its asking for more contrast
// contrast-white; the user's own choice always wins.
function lookClasses(s, system) {
  const settings = s && typeof s === "object" ? s : {};
  const sys = system && typeof system === "object" ? system : {};
  const classes = [];
  const font = lookPick(LOOK.fonts, settings.caption_font);
  if (font !== "default") classes.push("font-" + font);
  const spacing = lookPick(LOOK.spacings, settings.caption_spacing);
  if (spacing !== "normal") classes.push("spacing-" + spacing);
  const contrast = lookPick(LOOK.contrasts, settings.caption_contrast);
  if (contrast !== "auto") classes.push("contrast-" + contrast);
  else if (sys.forced) classes.push("contrast-system");
  else if (sys.more) classes.push("contrast-white");
  return classes;
}

// applyLook: replaces the element's font-, spacing- and contrast- classes with those of the settings; its other
// classes stay. Answers the classes added.
function applyLook(s, el = document.documentElement, system = lookSystemContrast(el.ownerDocument.defaultView)) {
  for (const name of Array.from(el.classList)) {
    if (/^(font|spacing|contrast)-/.test(name)) el.classList.remove(name);
  }
  const classes = lookClasses(s, system);
  for (const name of classes) el.classList.add(name);
  return classes;
}

// followSystemContrast: calls apply() whenever the system's forced colours or its asking for more contrast
// change. Answers whether it could follow them.
function followSystemContrast(apply, win = window) {
  let following = false;
  for (const query of ["(forced-colors: active)", "(prefers-contrast: more)"]) {
    try {
      win.matchMedia(query).addEventListener("change", function () {
        apply();
      });
      following = true;
    } catch (e) {
      // no media queries
    }
  }
  return following;
}

function lookClamp(v, min, max, fallback) {
  return typeof v === "number" && Number.isFinite(v) ? Math.min(max, Math.max(min, v)) : fallback;
}

// backdrop: {tint, halo, opacity, faded} of the settings: the panel's tint (caption_bg) and the window's opacity,
// each kept in its range (0..1 and 0.3..1); halo under a tint of 0.15, faded under full opacity.
function backdrop(s) {
  const settings = s && typeof s === "object" ? s : {};
  const tint = lookClamp(settings.caption_bg, TINT_RANGE.min, TINT_RANGE.max, TINT_DEFAULT);
  const opacity = lookClamp(settings.window_opacity, WINDOW_OPACITY_MIN, WINDOW_OPACITY_RANGE.max, WINDOW_OPACITY_DEFAULT);
  return { tint: tint, halo: tint < HALO_BELOW, opacity: opacity, faded: opacity < 1 };
}

// applyBackdrop: --tint, --win-op and the classes halo, tint-default and faded on the element; answers backdrop(s).
function applyBackdrop(s, el = document.documentElement) {
  const b = backdrop(s);
  el.style.setProperty("--tint", String(b.tint));
  el.style.setProperty("--win-op", String(b.opacity));
  el.classList.toggle("halo", b.halo);
  el.classList.toggle("tint-default", b.tint === TINT_DEFAULT);
  el.classList.toggle("faded", b.faded);
  return b;
}

// roomCaptionPx: the room view's newest line for a caption size: 44 at the default 30, never under 34.
function roomCaptionPx(px) {
  const size = typeof px === "number" && Number.isFinite(px) ? px : CAPTION_PX;
  return Math.max(34, Math.round((size * 44) / 30));
}

// phoneCaptionPx: a phone's current line: the size itself (28 when missing), kept within 22..40.
function phoneCaptionPx(px) {
  const size = typeof px === "number" && Number.isFinite(px) && px > 0 ? Math.round(px) : PHONE_CAPTION_PX;
  return Math.min(PHONE_CAPTION_MAX, Math.max(PHONE_CAPTION_MIN, size));
}
