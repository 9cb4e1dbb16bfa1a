// The pages' shared scripts as the page holds them (PageWords, PageTheme, PagePoll), and every script the share
// serves parsed as ECMAScript 5, the language of the older phone and TV browsers the pages are for.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { execFileSync } = require("node:child_process");
const acorn = require("acorn");
const { JSDOM } = require("jsdom");

const built = JSON.parse(execFileSync(process.env.TAVRO_SHARING_BUILT_PAGES, { encoding: "utf8" }));

// The shared scripts as the listener page holds them: its served script (words, theme, poll and the page's own)
// run in the page, with its timers, requests and media queries held still.
function listenerPage() {
  const { window } = new JSDOM(built.listener, { runScripts: "outside-only", url: "http://127.0.0.1:5000/0123456789abcdef0123456789abcdef/" });
  window.setTimeout = () => 0;
  window.setInterval = () => 0;
  window.matchMedia = () => ({ matches: false, addEventListener() {}, addListener() {} });
  window.XMLHttpRequest = class {
    open() {}
    setRequestHeader() {}
    send() {}
  };
  window.eval(built.served["listener.js"]);
  return window;
}
const { PageWords, PagePoll } = listenerPage();
// inNode: a value the page's script made, copied out of the page's realm, so that the strict comparisons see
// its content rather than the page's own Object and Array.
const inNode = (value) => structuredClone(value);

test("every served script and every script of the pages parses as ECMAScript 5", () => {
  const scripts = Object.keys(built.served).filter((r) => r.endsWith(".js"));
  assert.deepEqual(scripts.sort(), ["confirmation-viewer.js", "listener.js", "mic.js", "viewer.js"]);
  for (const route of scripts) {
    assert.doesNotThrow(() => acorn.parse(built.served[route], { ecmaVersion: 5 }), route);
  }
  for (const file of fs.readdirSync(__dirname).filter((f) => f.endsWith(".js") && !f.endsWith("_test.js"))) {
    const src = fs.readFileSync(path.join(__dirname, file), "utf8");
    assert.doesNotThrow(() => acorn.parse(src, { ecmaVersion: 5 }), file);
    assert.doesNotMatch(src, /\.style\b|innerHTML|insertAdjacentHTML|document\.write/, `${file}: text and classes only`);
  }
  assert.throws(() => acorn.parse("let a = () => 1;", { ecmaVersion: 5 }), "the check refuses later syntax");
});

test("the served sheets carry the desktop's caption faces and the share's caption rules after their own", () => {
  const own = fs.readFileSync(path.join(__dirname, "share-look.css"), "utf8");
  const desktop = fs.readFileSync(path.join(__dirname, "..", "shared", "look.css"), "utf8");
  const facesOf = (css) => css.match(/@font-face \{[^}]*\}/g) || [];
  for (const sheet of ["viewer.css", "listener.css"]) {
    const served = built.served[sheet];
    assert.ok(served.endsWith(own), `${sheet} ends with the share's caption rules`);
    // The faces are the desktop look's, loaded from fonts/ under the base path and shown at once in the
    // device's face, one declaration per subset file.
    const faces = facesOf(served).filter((f) => /font-family: "Tavro /.test(f));
    assert.equal(faces.length, 8, sheet);
    assert.deepEqual(
      faces,
      facesOf(desktop).map((f) => f.replace('url("../fonts/', 'url("fonts/').replace("font-display: block;", "font-display: swap;")),
      sheet,
    );
    const files = faces.map((f) => f.match(/src: url\("([^"]+)"\)/)[1]);
    for (const file of files) assert.match(file, /^fonts\/[A-Za-z-]+\.woff2$/, sheet);
    for (const face of faces) assert.match(face, /font-display: swap;/, sheet);
    assert.equal(faces.filter((f) => /unicode-range:/.test(f)).length, files.length, sheet);
    assert.ok(served.indexOf(faces[7]) < served.indexOf(own), `${sheet}: the faces come before the rules that name them`);
  }
});

test("every declaration that reads a token follows its plain dark value", () => {
  for (const sheet of ["viewer.css", "listener.css"]) {
    const lines = built.served[sheet].split("\n");
    lines.forEach((line, i) => {
      const token = line.match(/^\s*([a-z-]+):.*var\(--/);
      if (!token) return;
      const before = lines[i - 1] || "";
      assert.match(before, new RegExp(`^\\s*${token[1]}:(?!.*var\\()`), `${sheet} line ${i + 1}: ${line.trim()}`);
    });
  }
});

const PACKS = [{ lang: "ko" }, { lang: "en" }, { lang: "ja" }, { lang: "zh" }, { lang: "es" }];

test("choose picks the first preferred language that has a pack, else English, else the first", () => {
  const cases = [
    [PACKS, ["en-US", "en"], "en"],
    [PACKS, ["es-MX"], "es"],
    [PACKS, ["zh-TW"], "zh"],
    [PACKS, ["fr-FR", "ja-JP"], "ja"],
    [PACKS, ["fr-FR", "de"], "en"],
    [PACKS, [], "en"],
    [PACKS, ["", "KO-kr"], "ko"],
    [[{ lang: "ko" }], ["fr"], "ko"],
    [[{ lang: "zh-TW" }, { lang: "zh" }], ["zh-tw"], "zh-TW"],
    [[], ["en"], null],
  ];
  for (const [list, preferred, want] of cases) {
    const got = PageWords.choose(list, preferred);
    assert.equal(got ? got.lang : null, want, JSON.stringify(preferred));
  }
});

test("preferred copies the browser's languages, else its one language", () => {
  const langs = ["en-GB", "ko"];
  const got = PageWords.preferred({ languages: langs, language: "en-GB" });
  assert.deepEqual(inNode(got), ["en-GB", "ko"]);
  assert.notEqual(got, langs, "a copy");
  assert.deepEqual(inNode(PageWords.preferred({ language: "ja" })), ["ja"]);
  assert.deepEqual(inNode(PageWords.preferred({ languages: [], language: "ja" })), ["ja"]);
  assert.deepEqual(inNode(PageWords.preferred({})), []);
});

test("broken data-packs give no packs; entries without a text lang are skipped", () => {
  const doc = new JSDOM("<html></html>").window.document;
  const cases = [
    [null, []],
    ["not json", []],
    ['{"lang":"en"}', []],
    ['"en"', []],
    ['[null, {"autonym": "x"}, {"lang": 3}, {"lang": "en"}]', ["en"]],
    ['[{"lang":"ko"},{"lang":"en"}]', ["ko", "en"]],
  ];
  for (const [attr, want] of cases) {
    const root = doc.documentElement;
    if (attr === null) root.removeAttribute("data-packs");
    else root.setAttribute("data-packs", attr);
    assert.deepEqual(inNode(PageWords.packs(root).map((p) => p.lang)), want, String(attr));
  }
});

test("the picker lists the packs by their own names, hides itself for one, and hands back the pick", () => {
  const { window } = new JSDOM('<select id="s"><option>old</option></select><b data-w="hi">x</b><i data-w="no">y</i>');
  const doc = window.document;
  const select = doc.getElementById("s");
  const packs = [
    { lang: "ko", autonym: "한국어", title: "제목", hi: "안녕", page_language: "페이지 언어" },
    { lang: "en", hi: "" },
  ];
  const picked = [];
  PageWords.picker(select, packs, packs[1], (p) => picked.push(p.lang));
  assert.deepEqual([...select.options].map((o) => [o.value, o.textContent, o.getAttribute("lang")]), [
    ["ko", "한국어", "ko"],
    ["en", "en", "en"],
  ]);
  assert.equal(select.value, "en");
  assert.equal(select.hidden, false);
  select.value = "ko";
  select.dispatchEvent(new window.Event("change"));
  assert.deepEqual(picked, ["ko"]);

  PageWords.show(doc, packs[0], select);
  assert.equal(doc.documentElement.getAttribute("lang"), "ko");
  assert.equal(doc.title, "제목");
  assert.equal(doc.querySelector('[data-w="hi"]').textContent, "안녕");
  assert.equal(doc.querySelector('[data-w="no"]').textContent, "y", "no word: left as it was");
  assert.equal(select.getAttribute("aria-label"), "페이지 언어");
  PageWords.fill(doc, packs[1]);
  assert.equal(doc.querySelector('[data-w="hi"]').textContent, "안녕", "an empty word changes nothing");

  PageWords.picker(select, [packs[0]], packs[0], () => {});
  assert.equal(select.options.length, 1);
  assert.equal(select.hidden, true);
});

// A window whose device appearance the test turns; `legacy` gives only the older listener call.
function themedPage(light, legacy) {
  const { window } = new JSDOM('<html><head><meta name="theme-color" content="#000"></head></html>', {
    runScripts: "outside-only",
  });
  const listeners = [];
  const query = { matches: light };
  if (legacy) query.addListener = (fn) => listeners.push(fn);
  else query.addEventListener = (type, fn) => type === "change" && listeners.push(fn);
  window.matchMedia = (q) => {
    assert.equal(q, "(prefers-color-scheme: light)");
    return query;
  };
  window.eval(fs.readFileSync(path.join(__dirname, "page_theme.js"), "utf8"));
  const turn = (to) => {
    query.matches = to;
    listeners.forEach((fn) => fn());
  };
  const bar = () => window.document.querySelector('meta[name="theme-color"]').getAttribute("content");
  return { window, PageTheme: window.PageTheme, root: window.document.documentElement, turn, bar, listeners };
}

test("resolve: white and yellow captions are dark; else the host's theme; else the device", () => {
  const { PageTheme } = themedPage(false, false);
  const cases = [
    ["light", "auto", false, "light"],
    ["system", "auto", true, "light"],
    ["system", "auto", false, "dark"],
    ["anything", "auto", false, "dark"],
    ["anything", "auto", true, "light"],
    ["dark", "auto", true, "dark"],
    ["light", "white", false, "dark"],
    ["light", "yellow", true, "dark"],
  ];
  for (const [theme, contrast, light, want] of cases) {
    assert.equal(PageTheme.resolve(theme, contrast, light), want, `${theme} ${contrast} ${light}`);
  }
});

for (const legacy of [false, true]) {
  test(`apply follows the device on "system", then keeps the host's "light"${legacy ? " (older listener)" : ""}`, () => {
    const page = themedPage(true, legacy);
    assert.equal(page.PageTheme.apply(page.root, "system", "auto", page.window), "light");
    assert.equal(page.bar(), "#f4f5f8");
    page.turn(false);
    assert.equal(page.root.getAttribute("data-theme"), "dark");
    assert.equal(page.bar(), "#0e0f13");
    assert.equal(page.PageTheme.apply(null, "light"), "light");
    page.turn(true);
    page.turn(false);
    assert.equal(page.root.getAttribute("data-theme"), "light", "the device no longer matters");
    assert.equal(page.PageTheme.apply(null, undefined, ""), "light", "an answer without a theme keeps it");
    assert.equal(page.PageTheme.apply(null, "nonsense", undefined), "light");
    assert.equal(page.PageTheme.apply(null, undefined, "yellow"), "dark");
    assert.equal(page.bar(), "#0e0f13");
    page.PageTheme.apply(page.root, "system", "auto", page.window);
    assert.equal(page.listeners.length, 1, "subscribed once");
  });
}

test("a browser without media queries shows the dark theme for system", () => {
  const { window } = new JSDOM("<html></html>", { runScripts: "outside-only" });
  window.matchMedia = undefined;
  window.eval(fs.readFileSync(path.join(__dirname, "page_theme.js"), "utf8"));
  assert.equal(window.PageTheme.apply(window.document.documentElement, "system", "auto", window), "dark");
  window.matchMedia = () => {
    throw new Error("broken");
  };
  assert.equal(window.PageTheme.apply(null, "system"), "dark");
});

test("a request never waits past the moment the page gives up", () => {
  const cases = [
    [0, 5000],
    [24000, 5000],
    [26000, 4000],
    [29500, 1000],
    [40000, 1000],
  ];
  for (const [since, want] of cases) assert.equal(PagePoll.pollTimeout(since, 5000, 30000, 1000), want, String(since));
  assert.equal(PagePoll.pollGiveUp(2, 40000, 3, 30000), false);
  assert.equal(PagePoll.pollGiveUp(3, 29999, 3, 30000), false);
  assert.equal(PagePoll.pollGiveUp(3, 30000, 3, 30000), true);
});
