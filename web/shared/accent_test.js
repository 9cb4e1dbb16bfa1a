// Theme and accent: hostile and unknown values fall back to the defaults, the theme resolves against the
// program's report over the page's own media query, what is remembered and reported, and the load steps of a
// page in the program.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const { loadPage, fakeBridge, fakeMedia, flush } = require("../testing/page.js");
const loaded = loadPage("index.html", { through: "shared/accent.js" });
const { accentOf, themeOf, nativeEdge, reportTheme } = loaded.globals;

const LIGHT_QUERY = "(prefers-color-scheme: light)";

test("unknown, empty and hostile values fall back to mint and system", () => {
  for (const v of ['<img src=x onerror="alert(1)">', "", undefined, null, "pink", 3, {}, "Mint", " mint"]) {
    assert.equal(accentOf(v), "mint", String(v));
    assert.equal(themeOf(v), "system", String(v));
  }
  assert.equal(themeOf("sepia"), "system");
  for (const v of ["mint", "amber", "coral", "sky", "violet", "graphite"]) assert.equal(accentOf(v), v);
  for (const v of ["system", "dark", "light"]) assert.equal(themeOf(v), v);
});

test("only the boolean true is a native edge", () => {
  assert.deepEqual([true, false, undefined, "Win32", "true", 1].map(nativeEdge), [true, false, false, false, false, false]);
});

test("reportTheme tells the program once and answers the theme, whatever the bridge does", async () => {
  const sent = [];
  assert.equal(reportTheme("light", (name, args) => (sent.push([name, args]), Promise.resolve(null))), "light");
  assert.deepEqual(sent, [["theme_shown", { theme: "light" }]]);
  assert.equal(reportTheme("dark", undefined), "dark");
  assert.equal(
    reportTheme("dark", () => {
      throw new Error("no bridge");
    }),
    "dark"
  );
  assert.equal(reportTheme("dark", () => Promise.reject("refused")), "dark");
  await flush();
});

test("accents: mint is the absence of the attribute; a preset is set and remembered, also without storage", () => {
  const run = loadPage("start.html", { through: "shared/accent.js", body: "" });
  const applyAccent = run.global("applyAccent");
  assert.equal(applyAccent("violet"), "violet");
  assert.equal(run.root.getAttribute("data-accent"), "violet");
  assert.equal(run.window.localStorage.getItem("tavro.accent"), "violet");
  assert.equal(applyAccent('"><b>'), "mint");
  assert.equal(run.root.hasAttribute("data-accent"), false);
  const bare = loadPage("start.html", { through: "shared/accent.js", body: "", 
    prepare: (w) => Object.defineProperty(w, "localStorage", { get: () => { throw new Error("storage is off"); } }),
  });
  assert.equal(bare.global("applyAccent")("sky"), "sky");
  assert.equal(bare.root.getAttribute("data-accent"), "sky");
  assert.deepEqual(bare.errors, []);
});

test("theme resolution: the page's media query until the program reports, then the report", () => {
  const media = fakeMedia(new Set([LIGHT_QUERY]));
  const bars = [];
  const run = loadPage("start.html", { through: "shared/accent.js", body: "", 
    prepare: (w) => {
      w.matchMedia = media;
      w.TavroSystemBars = { theme: (theme) => bars.push(theme) };
    },
  });
  const applyTheme = run.global("applyTheme");
  const setSystemTheme = run.global("setSystemTheme");
  // Loading applied the stored choice (none: system) with the media query's light.
  assert.equal(run.root.getAttribute("data-theme"), "light");
  assert.equal(run.root.getAttribute("data-theme-follow"), "");
  media.change(LIGHT_QUERY, false);
  assert.equal(run.root.getAttribute("data-theme"), "dark", "the media query decides before a report");
  assert.equal(setSystemTheme("light"), "light");
  assert.equal(applyTheme("system"), "light");
  media.change(LIGHT_QUERY, false);
  assert.equal(run.root.getAttribute("data-theme"), "light", "after the report the media query no longer decides");
  assert.equal(applyTheme("dark"), "dark");
  assert.equal(run.root.hasAttribute("data-theme-follow"), false);
  assert.equal(run.window.localStorage.getItem("tavro.theme"), "dark");
  for (const report of ["sepia", null, undefined]) assert.equal(setSystemTheme(report), "light");
  assert.equal(setSystemTheme("dark"), "dark");
  assert.equal(applyTheme("system"), "dark");
  assert.equal(applyTheme("light", run.root, false), "light");
  assert.equal(run.root.hasAttribute("data-theme-follow"), false);
  assert.ok(bars.length > 0 && bars.every((theme) => theme === "light" || theme === "dark"), bars.join());
});

test("a throwing system-bar bridge and missing media queries change nothing but what is remembered", () => {
  const run = loadPage("start.html", { through: "shared/accent.js", body: "", 
    prepare: (w) => {
      w.matchMedia = undefined;
      w.TavroSystemBars = { theme: () => { throw new Error("gone"); } };
    },
  });
  assert.equal(run.root.getAttribute("data-theme"), "dark");
  assert.equal(run.global("applyTheme")("light"), "light");
  assert.equal(run.root.getAttribute("data-theme"), "light");
  assert.deepEqual(run.errors, []);
});

// inProgram: a page of the program whose bridge answers get_settings with `answer`; the remembered values are
// put in storage first.
function inProgram(answers, stored = {}, extra = () => {}) {
  const bridge = fakeBridge(answers);
  const run = loadPage("start.html", { through: "shared/accent.js", body: "", 
    prepare: (w) => {
      for (const [key, value] of Object.entries(stored)) w.localStorage.setItem(key, value);
      w.matchMedia = fakeMedia();
      extra(w);
    },
  });
  // The bridge loads after accent.js, as on a page.
  const script = run.document.createElement("script");
  run.window.__bridge = bridge;
  script.textContent = "const tavro = window.__bridge;";
  run.document.body.appendChild(script);
  run.document.dispatchEvent(new run.window.Event("DOMContentLoaded"));
  return { ...run, bridge };
}

test("loading: the remembered values at once, then the program's settings, events and reports", async () => {
  const run = inProgram(
    { get_settings: { settings: { accent: "coral", theme: "system" }, system_theme: "light" }, theme_shown: null },
    { "tavro.theme": "dark", "tavro.accent": "sky" },
    (w) => (w.TAVRO_NATIVE_EDGE = false)
  );
  // Before the answer: the stored ones, reported to nobody.
  assert.equal(run.root.getAttribute("data-theme"), "dark");
  assert.equal(run.root.getAttribute("data-accent"), "sky");
  assert.equal(run.root.classList.contains("native-edge"), false);
  assert.deepEqual(run.bridge.sent.filter(([name]) => name === "theme_shown"), []);
  await flush();
  assert.equal(run.root.getAttribute("data-accent"), "coral");
  assert.equal(run.root.getAttribute("data-theme"), "light");
  assert.deepEqual(run.bridge.sent.filter(([name]) => name === "theme_shown"), [["theme_shown", { theme: "light" }]]);
  // A settings event keeps the report's light; a system-theme event flips it while the choice is system.
  run.bridge.fire("settings", { accent: "nope", theme: "system" });
  assert.equal(run.root.hasAttribute("data-accent"), false);
  assert.equal(run.root.getAttribute("data-theme"), "light");
  run.bridge.fire("system-theme", { theme: "dark" });
  assert.equal(run.root.getAttribute("data-theme"), "dark");
  run.bridge.fire("system-theme", { theme: "sepia" });
  assert.equal(run.root.getAttribute("data-theme"), "dark");
  // An explicit choice wins over the system's reports.
  run.bridge.fire("settings", { accent: "graphite", theme: "light" });
  run.bridge.fire("system-theme", { theme: "dark" });
  assert.equal(run.root.getAttribute("data-theme"), "light");
  assert.deepEqual(
    run.bridge.sent.filter(([name]) => name === "theme_shown").map(([, args]) => args.theme),
    ["light", "light", "dark", "dark", "light"] // a report it ignores is still answered with the theme shown
  );
  assert.deepEqual(run.errors, []);
});

test("loading: a failing get_settings keeps the remembered values; a native edge adds its class", async () => {
  const run = inProgram({ get_settings: new Error("no settings") }, { "tavro.theme": "light", "tavro.accent": "violet" }, (w) => {
    w.TAVRO_NATIVE_EDGE = true;
  });
  await flush();
  assert.equal(run.root.getAttribute("data-theme"), "light");
  assert.equal(run.root.getAttribute("data-accent"), "violet");
  assert.equal(run.root.classList.contains("native-edge"), true);
  assert.deepEqual(run.errors, []);
});
