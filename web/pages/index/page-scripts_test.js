// The captions window's page scripts share one global scope: loaded in the page's order into one window, none
// may fail to load, and no two may declare one top-level name (a second `const` stops its script; a second
// `function` silently replaces the first). Scripts not written yet are left out until they land.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { JSDOM, VirtualConsole } = require("jsdom");

const WEB = path.join(__dirname, "..", "..");

// The page's scripts, in the order the page loads them.
const PAGE_SCRIPTS = [
  "shared/icons.js", "shared/accent.js", "shared/i18n.js", "shared/quiet-scroll.js", "pages/index/follow-latest.js",
  "captions/grip.js", "captions/personal.js", "shared/look.js", "captions/notes.js", "pages/index/slide.js",
  "captions/marks.js", "captions/ask.js", "pages/index/view-tabs.js", "pages/index/ask-bar.js", "captions/saving.js",
  "pages/index/subtitles.js", "pages/index/file-captions.js", "pages/index/phrases.js", "captions/status-line.js",
  "shared/modal.js", "captions/end-ask.js", "captions/live-status.js", "captions/state-notes.js",
  "captions/getting-ready.js", "captions/remind.js", "captions/caption-preview.js", "shared/modes.js",
  "captions/keywords.js", "captions/terms.js", "captions/tips.js", "captions/heard-lang.js", "pages/index/term-fix.js",
  "captions/speaker-names.js", "shared/motion.js", "captions/bubbles.js", "pages/index/participants.js",
  "captions/alerts.js", "pages/index/speakers.js", "pages/index/cards.js", "pages/index/notes-panel.js", "pages/index/sharing.js",
  "shared/shortcut-keys.js", "captions/more.js", "pages/index/app.js", "pages/index/head-notice.js",
  "pages/index/phones.js", "pages/index/band.js",
];

const INDEX = path.join(WEB, "index.html");
const present = (file) => fs.existsSync(path.join(WEB, file));
const pageHtml = () => (fs.existsSync(INDEX) ? fs.readFileSync(INDEX, "utf8") : null);
const scriptsOf = (html) => [...html.matchAll(/<script[^>]+src="([^"]+)"/g)].map((m) => m[1]);

// The scripts as the page loads them: the page's own list once it exists, else the list above.
function loadOrder() {
  const html = pageHtml();
  return (html ? scriptsOf(html) : PAGE_SCRIPTS).filter(present);
}

// topNames: the names a script declares at its top level (column 0: functions, classes, variables).
function topNames(source) {
  const names = [];
  for (const line of source.split("\n")) {
    let m = /^(?:async\s+)?function\s*\*?\s*([\w$]+)/.exec(line) || /^(?:const|let|var|class)\s+([\w$]+)/.exec(line);
    if (m) names.push(m[1]);
    else if ((m = /^(?:const|let|var)\s*\{([^}]*)\}/.exec(line))) {
      for (const part of m[1].split(",")) {
        const name = part.split(":").pop().split("=")[0].trim();
        if (name) names.push(name);
      }
    }
  }
  return names;
}

test("no two of the page's scripts declare one top-level name", () => {
  const owner = new Map();
  for (const file of loadOrder()) {
    for (const name of topNames(fs.readFileSync(path.join(WEB, file), "utf8"))) {
      assert.ok(!owner.has(name) || owner.get(name) === file, `${name}: ${owner.get(name)} and ${file}`);
      assert.ok(owner.get(name) !== file, `${name} twice in ${file}`);
      owner.set(name, file);
    }
  }
  assert.ok(owner.has("reminderKey") && owner.has("markKeywords") && owner.has("PERSONAL_TOKEN"), "the names are read");
});

test("every script of the page loads, in the page's order, into one window", async () => {
  const errors = [];
  const console = new VirtualConsole();
  console.on("jsdomError", (e) => errors.push(e.message));
  const quiet = () => {}; // a page's command failing at start-up is the page's to handle, not a load failure
  process.on("unhandledRejection", quiet);
  const html = pageHtml();
  const body = html ? html.replace(/<script\b[^>]*>[\s\S]*?<\/script>/g, "") : "<!doctype html><html><head></head><body></body></html>";
  const dom = new JSDOM(body, { runScripts: "dangerously", url: "https://app.invalid/index.html", virtualConsole: console, pretendToBeVisual: true });
  const { window } = dom;
  // What the program's web view has and jsdom lacks, so that only the scripts' own faults fail the load.
  window.matchMedia = window.matchMedia || ((media) => ({ matches: false, media, addEventListener() {}, removeEventListener() {}, addListener() {}, removeListener() {} }));
  window.ResizeObserver = window.ResizeObserver || class { observe() {} unobserve() {} disconnect() {} };
  window.fetch = window.fetch || (() => Promise.reject(new Error("no network in this test")));
  const order = loadOrder();
  for (const file of order) {
    const script = window.document.createElement("script");
    script.textContent = fs.readFileSync(path.join(WEB, file), "utf8") + "\n//# sourceURL=" + file;
    const before = errors.length;
    window.document.body.appendChild(script);
    assert.equal(errors.length, before, `${file}: ${errors.slice(before).join("; ")}`);
  }
  for (const name of ["reminderKey", "endAsks", "askToEnd", "sameLanguage", "parseKeywords", "findKeywords", "markKeywords", "slideShown", "newSlide"]) {
    assert.equal(window.eval("typeof " + name), "function", name);
  }
  assert.equal(window.eval("typeof PERSONAL_TOKEN"), "object");
  await new Promise((resolve) => setTimeout(resolve, 20));
  window.close();
  process.off("unhandledRejection", quiet);
});

test("the page loads the scripts in this order", { skip: !pageHtml() && "the page is not written yet" }, () => {
  const order = scriptsOf(pageHtml());
  let at = -1;
  for (const file of PAGE_SCRIPTS) {
    const i = order.indexOf(file);
    assert.ok(i >= 0, `${file} is loaded`);
    assert.ok(i > at, `${file} comes after ${PAGE_SCRIPTS[PAGE_SCRIPTS.indexOf(file) - 1]}`);
    at = i;
  }
});
