// The colour invariants of the design tokens, computed from tokens.css itself: contrast (WCAG 2, translucent
// surfaces composited over the page) of the accents, the hints and the text on the accent; the distance (CIE76)
// between accents and from the warning and error colours; the glow's strength; a light value for every colour.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const fs = require("node:fs");
const path = require("node:path");

const PRESETS = ["mint", "amber", "coral", "sky", "violet", "graphite"];
const THEMES = ["dark", "light"];

// blocks: selector -> {name: value} for every rule of the sheet (the token sheet has no nested rules).
function blocks(css) {
  const out = new Map();
  const text = css.replace(/\/\*[\s\S]*?\*\//g, "");
  for (const match of text.matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
    const values = {};
    for (const declaration of match[2].split(";")) {
      const colon = declaration.indexOf(":");
      if (colon < 0) continue;
      values[declaration.slice(0, colon).trim()] = declaration.slice(colon + 1).trim();
    }
    out.set(match[1].trim(), values);
  }
  return out;
}

const sheet = blocks(fs.readFileSync(path.join(__dirname, "tokens.css"), "utf8"));
const DARK = sheet.get(":root");
const LIGHT = sheet.get(':root[data-theme="light"]');

// tokens: the root's custom properties in one theme and preset, every var() resolved.
function tokens(theme, preset) {
  const raw = { ...DARK, ...(theme === "light" ? LIGHT : {}), ...(preset === "mint" ? {} : sheet.get(`:root[data-accent="${preset}"]`)) };
  const resolve = (value, depth) => {
    assert.ok(depth < 20, "a var() loop in " + value);
    return value.replace(/var\((--[\w-]+)\)/g, (_, name) => {
      assert.ok(name in raw, "undefined token " + name);
      return resolve(raw[name], depth + 1);
    });
  };
  const out = {};
  for (const [name, value] of Object.entries(raw)) if (name.startsWith("--")) out[name] = resolve(value, 0);
  return out;
}

// rgba: [r, g, b, a] of a hex or rgb()/rgba() colour.
function rgba(text) {
  const hex = /^#([0-9a-f]{6})$/i.exec(text);
  if (hex) return [0, 2, 4].map((i) => parseInt(hex[1].slice(i, i + 2), 16)).concat(1);
  const fn = /^rgba?\(\s*([\d.]+)\s*,\s*([\d.]+)\s*,\s*([\d.]+)\s*(?:,\s*([\d.]+)\s*)?\)$/.exec(text);
  assert.ok(fn, "not a colour: " + text);
  return [+fn[1], +fn[2], +fn[3], fn[4] === undefined ? 1 : +fn[4]];
}

const over = (top, under) => {
  const [r, g, b, a] = rgba(top);
  const [R, G, B] = under;
  // A screen shows whole 8-bit channels.
  return [r * a + R * (1 - a), g * a + G * (1 - a), b * a + B * (1 - a)].map(Math.round);
};

function luminance(rgb) {
  const c = rgb.map((v) => {
    const s = v / 255;
    return s <= 0.03928 ? s / 12.92 : Math.pow((s + 0.055) / 1.055, 2.4);
  });
  return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
}

const contrast = (a, b) => {
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
};

function lab(rgb) {
  const lin = rgb.map((v) => {
    const s = v / 255;
    return s <= 0.04045 ? s / 12.92 : Math.pow((s + 0.055) / 1.055, 2.4);
  });
  const x = (0.4124 * lin[0] + 0.3576 * lin[1] + 0.1805 * lin[2]) / 0.95047;
  const y = 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2];
  const z = (0.0193 * lin[0] + 0.1192 * lin[1] + 0.9505 * lin[2]) / 1.08883;
  const f = (t) => (t > 216 / 24389 ? Math.cbrt(t) : (24389 / 27 * t + 16) / 116);
  return [116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))];
}

const cie76 = (a, b) => Math.hypot(...lab(a).map((v, i) => v - lab(b)[i]));

// surface: a token composited over the page's own colour.
function surface(t, name) {
  const bg = over(t["--bg"], [0, 0, 0]);
  return name === "--bg" ? bg : over(t[name], bg);
}

test("every accent reads on the page's surfaces, and the text on the accent reads on every accent", () => {
  for (const theme of THEMES) {
    for (const preset of PRESETS) {
      const t = tokens(theme, preset);
      const accent = over(t["--acc"], [0, 0, 0]);
      for (const on of ["--bg", "--s1", "--s2", "--s3", "--sheet", "--menu"]) {
        const ratio = contrast(accent, surface(t, on));
        assert.ok(ratio >= 4.5, `${theme} ${preset} on ${on}: ${ratio.toFixed(2)}`);
      }
      const ink = contrast(over(t["--acc-ink"], [0, 0, 0]), accent);
      assert.ok(ink >= 4.5, `${theme} --acc-ink on ${preset}: ${ink.toFixed(2)}`);
    }
  }
});

test("the accents stay apart from each other, from the warning and from the error colour", () => {
  for (const theme of THEMES) {
    const t = tokens(theme, "mint");
    const colour = (name) => over(t[name], [0, 0, 0]);
    for (const preset of PRESETS) {
      const own = colour("--acc-" + preset);
      for (const other of ["--amber", "--danger", ...PRESETS.filter((p) => p !== preset).map((p) => "--acc-" + p)]) {
        const distance = cie76(own, colour(other));
        assert.ok(distance >= 20, `${theme} ${preset} vs ${other}: ${distance.toFixed(1)}`);
      }
    }
  }
});

test("hints read on every surface they sit on, and explain less loudly than the explaining text", () => {
  for (const theme of THEMES) {
    const t = tokens(theme, "mint");
    const hint = over(t["--tx3"], [0, 0, 0]);
    for (const on of ["--bg", "--sheet", "--sheet2", "--panel", "--menu", "--s1", "--s2"]) {
      const ratio = contrast(hint, surface(t, on));
      assert.ok(ratio >= 4.5, `${theme} --tx3 on ${on}: ${ratio.toFixed(2)}`);
    }
    const bg = surface(t, "--bg");
    assert.ok(contrast(hint, bg) < contrast(over(t["--tx2"], [0, 0, 0]), bg), theme);
  }
});

test("the accent's glow stays soft in every preset and theme", () => {
  for (const theme of THEMES) {
    for (const preset of PRESETS) {
      const glow = tokens(theme, preset)["--glow"];
      const alphas = [...glow.matchAll(/rgba\([^)]*,\s*([\d.]+)\)/g)].map((m) => +m[1]);
      assert.equal(alphas.length, 2, glow);
      for (const alpha of alphas) assert.ok(alpha <= 0.3, glow);
    }
  }
});

test("every colour of the dark theme that the accent does not give has a light value", () => {
  const isColour = (value) => /^(#|rgba?\()/.test(value) || /^\d+, \d+, \d+$/.test(value);
  for (const [name, value] of Object.entries(DARK)) {
    if (!name.startsWith("--") || !isColour(value) || name.startsWith("--acc-ink")) continue;
    if (/var\(--(acc|ink)/.test(value)) continue; // follows the accent or the theme's ink
    assert.ok(name in LIGHT, name + " has no light value");
  }
  assert.ok("--acc-ink" in LIGHT);
  for (const preset of PRESETS) assert.ok("--acc-" + preset in LIGHT && "--acc-" + preset + "-rgb" in LIGHT, preset);
});

test("each preset's channels are its colour, so what is mixed from them is the preset's", () => {
  for (const theme of THEMES) {
    for (const preset of PRESETS) {
      const t = tokens(theme, preset);
      assert.deepEqual(rgba(`rgb(${t["--acc-rgb"]})`), rgba(t["--acc"]), theme + " " + preset);
    }
  }
});
