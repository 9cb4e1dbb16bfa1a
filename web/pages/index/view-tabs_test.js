// The floating window's views: when it shows tabs, and the view after the column opens or closes.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { loadPage } = require("../../testing/page.js");
const loaded = loadPage("index.html", { through: "pages/index/view-tabs.js" });
const { tabbedFor, viewAfter } = loaded.globals;

test("tabs below the side column's width, in the floating window only", () => {
  const cases = [
    [{ width: 899 }, true],
    [{ width: 900 }, false],
    [{ width: 380 }, true],
    [{ width: 600, viewing: true }, false],
    [{ width: 600, mini: true }, false],
    [{ width: 600, docked: true }, false],
    [{ width: NaN }, false],
    [{ width: Infinity }, false],
    [{ width: "600" }, false],
    [{}, false],
  ];
  for (const [state, want] of cases) assert.equal(tabbedFor(state), want, JSON.stringify(state));
});

test("the view after the column opened or closed", () => {
  const cases = [
    [{ open: false, ask: true, current: "ask" }, "captions"],
    [{ open: true, ask: true, current: "notes" }, "ask"],
    [{ open: true, notes: true, current: "ask" }, "notes"],
    [{ open: true, current: "ask" }, "ask"],
    [{ open: true, current: "captions" }, "notes"],
    [{ open: true }, "notes"],
  ];
  for (const [state, want] of cases) assert.equal(viewAfter(state), want, JSON.stringify(state));
});

test("the squeeze steps, one at a time until the gap is 8 px", () => {
  const { squeezeFor } = loaded.globals;
  // Each step wins back some pixels: the mark label 40, the earphones label 60, the tabs 12, the pills 10, the
  // tabs gone 170.
  const won = { "sq-mark": 40, "sq-whisper": 60, "sq-tabs": 12, "sq-tight": 10, "sq-views": 170 };
  const measure = (start) => (steps) => start + steps.reduce((n, s) => n + won[s], 0);
  assert.deepEqual(squeezeFor(measure(20)), []);
  assert.deepEqual(squeezeFor(measure(8)), []);
  assert.deepEqual(squeezeFor(measure(-20)), ["sq-mark"]);
  assert.deepEqual(squeezeFor(measure(-60)), ["sq-mark", "sq-whisper"]);
  assert.deepEqual(squeezeFor(measure(-100)), ["sq-mark", "sq-whisper", "sq-tabs"]);
  assert.deepEqual(squeezeFor(measure(-110)), ["sq-mark", "sq-whisper", "sq-tabs", "sq-tight"]);
  assert.deepEqual(squeezeFor(measure(-200)), ["sq-mark", "sq-whisper", "sq-tabs", "sq-tight", "sq-views"], "the tabs go last");
  assert.deepEqual(squeezeFor(measure(-900)), ["sq-mark", "sq-whisper", "sq-tabs", "sq-tight", "sq-views"], "never more than the five");
});

test("the status row's steps: none while every word fits, then one at a time, never the state", () => {
  const { rowStepsFor } = loaded.globals;
  // cutUntil(n): the words stay cut until n steps are taken.
  const cutUntil = (n) => (steps) => steps.length < n;
  assert.deepEqual(rowStepsFor(cutUntil(0)), []);
  assert.deepEqual(rowStepsFor(cutUntil(1)), ["rs-save"], "the saving state goes first");
  assert.deepEqual(rowStepsFor(cutUntil(2)), ["rs-save", "rs-names"], "then the speakers' names");
  assert.deepEqual(rowStepsFor(cutUntil(3)), ["rs-save", "rs-names", "rs-note"]);
  assert.deepEqual(rowStepsFor(cutUntil(99)), ["rs-save", "rs-names", "rs-note", "rs-mode"], "the mode's name last; nothing hides the state");
});

test("the narrow row's width classes", () => {
  const { narrowClasses } = loaded.globals;
  assert.deepEqual(narrowClasses(1000), []);
  assert.deepEqual(narrowClasses(900), ["w900"]);
  assert.deepEqual(narrowClasses(700), ["w900", "w820", "w740"]);
  assert.deepEqual(narrowClasses(480), ["w900", "w820", "w740", "w620", "w480"]);
  assert.deepEqual(narrowClasses(200), ["w900", "w820", "w740", "w620", "w480", "w300"]);
  assert.deepEqual(narrowClasses(NaN), []);
});

test("the tabs: picking a view opens or closes the column and marks the tab", () => {
  const { JSDOM } = require("jsdom");
  const { mountViewTabs } = loaded.globals;
  const dom = new JSDOM(`<html class="bubbles"><body><main id="panel"><div id="view-tabs"><button data-view="captions"></button><button data-view="notes"></button><button data-view="ask"></button></div>
    <aside id="notes" hidden><div id="ask"><textarea></textarea></div></aside><aside id="slide" hidden></aside></main></body></html>`);
  const doc = dom.window.document;
  Object.defineProperty(dom.window, "innerWidth", { value: 620, configurable: true });
  let redrawn = 0;
  let closed = 0;
  const tabs = mountViewTabs(doc, { redrawNotes: () => (redrawn += 1), closedByUser: () => (closed += 1), notesNew: () => true, fitHead: () => {} });
  const panel = doc.getElementById("panel");
  const tab = (v) => doc.querySelector(`[data-view="${v}"]`);
  tabs.sync();
  assert.equal(panel.classList.contains("tabbed"), true);
  assert.equal(redrawn, 1);
  assert.equal(tab("captions").getAttribute("aria-selected"), "true");
  assert.equal(tab("notes").classList.contains("new"), true);
  tab("ask").click();
  assert.equal(tabs.view(), "ask");
  assert.equal(panel.classList.contains("view-ask"), true);
  assert.equal(doc.activeElement.tagName, "TEXTAREA");
  tab("notes").click();
  assert.equal(tabs.view(), "notes");
  assert.equal(panel.classList.contains("view-notes"), true);
  assert.equal(tab("notes").classList.contains("new"), false, "no dot on the view shown");
  tab("captions").click();
  assert.equal(tabs.view(), "captions");
  assert.equal(closed, 1);
  assert.equal(doc.getElementById("notes").hidden, true);
  assert.equal(panel.classList.contains("view-notes"), false);
  Object.defineProperty(dom.window, "innerWidth", { value: 1040, configurable: true });
  tabs.sync();
  assert.equal(panel.classList.contains("tabbed"), false);
  assert.equal(doc.getElementById("view-tabs").hidden, true);
  assert.equal(redrawn, 2);
});
