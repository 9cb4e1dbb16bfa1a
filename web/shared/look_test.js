// The caption look: classes from the settings and the system's contrast, other classes kept, the backdrop's
// clamps, and the caption sizes of the room view and the phone.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const { loadPage, fakeMedia } = require("../testing/page.js");
const loaded = loadPage("index.html", { through: "shared/look.js" });
const look = loaded.globals;

test("lookClasses: defaults give none, values outside their lists count as the first, the user's contrast wins", () => {
  const cases = [
    [{}, {}, []],
    [{ caption_font: "default", caption_spacing: "normal", caption_contrast: "auto" }, {}, []],
    [{ caption_font: "dyslexic", caption_spacing: "wider", caption_contrast: "yellow" }, {}, ["font-dyslexic", "spacing-wider", "contrast-yellow"]],
    [{ caption_font: "comic", caption_spacing: "huge", caption_contrast: "pink" }, {}, []],
    [{ caption_font: '"><script>', caption_spacing: null, caption_contrast: 7 }, {}, []],
    [{ caption_contrast: "auto" }, { forced: true, more: true }, ["contrast-system"]],
    [{}, { more: true }, ["contrast-white"]],
    [{ caption_contrast: "yellow" }, { forced: true }, ["contrast-yellow"]],
    [{ caption_font: "rounded", caption_contrast: "white" }, { forced: true }, ["font-rounded", "contrast-white"]],
    [null, undefined, []],
  ];
  for (const [settings, system, want] of cases) assert.deepEqual(look.lookClasses(settings, system), want, JSON.stringify(settings));
});

test("applyLook replaces only its own classes and follows the system's contrast", () => {
  const media = fakeMedia();
  const run = loadPage("settings.html", { through: "shared/look.js", body: "",  root: ' class="mini font-rounded contrast-white"', prepare: (w) => (w.matchMedia = media) });
  const inPage = run.global("applyLook");
  const applyLook = (s) => Array.from(inPage(s)); // out of the page's realm
  assert.deepEqual(applyLook({ caption_font: "legible", caption_spacing: "wide" }), ["font-legible", "spacing-wide"]);
  assert.deepEqual(Array.from(run.root.classList), ["mini", "font-legible", "spacing-wide"]);
  let calls = 0;
  assert.equal(run.global("followSystemContrast")(() => {
    calls += 1;
    applyLook({});
  }), true);
  media.change("(forced-colors: active)", true);
  assert.equal(calls, 1);
  assert.deepEqual(Array.from(run.root.classList), ["mini", "contrast-system"]);
  media.change("(forced-colors: active)", false);
  media.change("(prefers-contrast: more)", true);
  assert.deepEqual(Array.from(run.root.classList), ["mini", "contrast-white"]);
  // No media queries: no extra contrast, and nothing to follow.
  const bare = loadPage("settings.html", { through: "shared/look.js", body: "",  prepare: (w) => (w.matchMedia = undefined) });
  assert.equal(bare.global("applyLook")({}).length, 0);
  assert.equal(bare.global("followSystemContrast")(() => {}), false);
  assert.deepEqual(bare.errors, []);
});

test("backdrop clamps the tint and the window's opacity", () => {
  const cases = [
    [{}, { tint: 0.9, halo: false, opacity: 1, faded: false }],
    [{ caption_bg: 0, window_opacity: 0.4 }, { tint: 0, halo: true, opacity: 0.4, faded: true }],
    [{ caption_bg: 0.15 }, { tint: 0.15, halo: false, opacity: 1, faded: false }],
    [{ caption_bg: 0.14 }, { tint: 0.14, halo: true, opacity: 1, faded: false }],
    [{ caption_bg: -1 }, { tint: 0, halo: true, opacity: 1, faded: false }],
    [{ caption_bg: 2, window_opacity: 0.1 }, { tint: 1, halo: false, opacity: 0.3, faded: true }],
    [{ caption_bg: "0.2", window_opacity: null }, { tint: 0.9, halo: false, opacity: 1, faded: false }],
    [{ caption_bg: NaN, window_opacity: Infinity }, { tint: 0.9, halo: false, opacity: 1, faded: false }],
  ];
  for (const [settings, want] of cases) assert.deepEqual(look.backdrop(settings), want, JSON.stringify(settings));
  const run = loadPage("settings.html", { through: "shared/look.js", body: "" });
  const b = run.global("applyBackdrop")({ caption_bg: 0.1, window_opacity: 0.5 });
  assert.equal(b.halo, true);
  assert.equal(run.root.style.getPropertyValue("--tint"), "0.1");
  assert.equal(run.root.style.getPropertyValue("--win-op"), "0.5");
  assert.deepEqual(Array.from(run.root.classList), ["halo", "faded"]);
  run.global("applyBackdrop")({});
  assert.deepEqual(Array.from(run.root.classList), ["tint-default"]);
});

test("caption sizes of the room view and the phone", () => {
  assert.equal(look.CAPTION_PX, 30);
  for (const [px, want] of [[30, 44], [undefined, 44], [20, 34], [44, 65], [NaN, 44]]) assert.equal(look.roomCaptionPx(px), want, String(px));
  for (const [px, want] of [[undefined, 28], [28, 28], [30, 30], [20, 22], [44, 40], [-3, 28], [0, 28], ["30", 28], [29.6, 30]]) {
    assert.equal(look.phoneCaptionPx(px), want, String(px));
  }
  for (let px = look.PHONE_CAPTION_MIN; px <= look.PHONE_CAPTION_MAX; px++) assert.equal(look.phoneCaptionPx(px), px);
  assert.deepEqual(look.LOOK.fonts, ["default", "rounded", "legible", "dyslexic"]);
});

test("the caption faces shape Latin letters only, never the space, each weight from its own file", () => {
  const css = require("node:fs").readFileSync(require("node:path").join(__dirname, "look.css"), "utf8");
  const allowed = [[0x21, 0x7e], [0xa1, 0x24f], [0x1e00, 0x1eff], [0x2010, 0x2027], [0x2030, 0x205e], [0x20a0, 0x20cf], [0x2122, 0x2122]];
  const faces = [...css.matchAll(/@font-face\s*{([^}]*)}/g)].map((m) => m[1]);
  assert.equal(faces.length, 8);
  const families = new Map();
  for (const face of faces) {
    const family = /font-family:\s*"([^"]+)"/.exec(face)[1];
    const weight = /font-weight:\s*([\d ]+);/.exec(face)[1].trim();
    assert.match(/font-display:\s*(\w+)/.exec(face)[1], /^block$/);
    for (const range of /unicode-range:\s*([^;]+);/.exec(face)[1].split(",")) {
      const [from, to = from] = range.trim().replace(/^U\+/, "").split("-").map((h) => parseInt(h, 16));
      assert.ok(allowed.some(([a, b]) => from >= a && to <= b), family + " " + range);
    }
    if (!families.has(family)) families.set(family, new Set());
    families.get(family).add(weight);
  }
  assert.deepEqual([...families.get("Tavro Rounded")], ["200 1000"]);
  assert.deepEqual([...families.get("Tavro Legible")], ["100 549", "550 1000"]);
  assert.deepEqual([...families.get("Tavro Dyslexic")], ["100 549", "550 1000"]);
});
