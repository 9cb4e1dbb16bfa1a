// The header's alerts: one at a time, a minute each, a keyword never hiding someone speaking to the user, and a
// click opening the earlier captions at the line.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const { JSDOM } = require("jsdom");
const { loadPage } = require("../testing/page.js");
const loaded = loadPage("index.html", { through: "captions/alerts.js" });
const a = loaded.globals;

const t = (key, v) => key + (v ? " " + JSON.stringify(v) : "");

function fakeClock() {
  let now = 0;
  let seq = 0;
  const timers = new Map();
  return {
    setTimeout: (fn, ms) => (timers.set(++seq, { fn, at: now + ms }), seq),
    clearTimeout: (id) => timers.delete(id),
    advance(ms) {
      now += ms;
      for (const [id, tm] of [...timers]) if (tm.at <= now) (timers.delete(id), tm.fn());
    },
  };
}

function setup(extra = {}) {
  const doc = new JSDOM('<span id="call" hidden></span><span id="kw-call" hidden></span>').window.document;
  const clock = fakeClock();
  const lines = new Map([[4, { id: 4, at: 0 }], [5, { id: 5, at: 0, keywords: ["budget", "<b>x</b>"] }]]);
  const seen = { opened: [], history: [], relayout: [], woke: 0 };
  const alerts = a.mountAlerts(doc, {
    t,
    clock,
    lineOf: (id) => lines.get(id) || null,
    timeOf: (line) => (line ? "10:42" : "now"),
    history: (line) => seen.history.push(line.id),
    relayout: (line) => seen.relayout.push(line.id),
    open: (ids) => seen.opened.push(ids),
    wake: () => seen.woke++,
    bubbles: () => true,
    inView: () => false,
    ...extra,
  });
  const pill = (id) => doc.getElementById(id);
  return { doc, clock, lines, seen, alerts, pill };
}

test("a name said marks its line once, shows the pill for a minute and a click opens the line", () => {
  const { clock, lines, seen, alerts, pill } = setup();
  alerts.nameCalled({ line: 4, name: "Jo", addressed: false });
  assert.equal(lines.get(4).called, "mentioned");
  assert.equal(pill("call").hidden, false);
  assert.equal(pill("call").classList.contains("soft"), true);
  assert.equal(pill("call").textContent, 'captions.called.mentioned {"name":"Jo","time":"10:42"}');
  alerts.nameCalled({ line: 4, name: "Jo", addressed: true });
  assert.equal(lines.get(4).called, "mentioned", "a line keeps its first mark");
  assert.deepEqual(seen.history, [4]);
  assert.equal(pill("call").classList.contains("soft"), false);
  clock.advance(59999);
  assert.equal(pill("call").hidden, false);
  clock.advance(1);
  assert.equal(pill("call").hidden, true, "the second alert started its own minute, now over");
  assert.equal(seen.woke, 1);
  alerts.nameCalled({ line: 77, name: "Jo", addressed: true });
  assert.match(pill("call").textContent, /"time":"now"/, "a line gone is told by the time now");
  pill("call").click();
  assert.equal(pill("call").hidden, true);
  assert.deepEqual(seen.opened, [[77]]);
});

test("the precedence of the two alerts", () => {
  const cases = [
    // [name called first, addressed, then a keyword: which pill shows]
    [true, true, "call"],
    [true, false, "kw-call"],
    [false, false, "kw-call"],
  ];
  for (const [called, addressed, shown] of cases) {
    const { lines, alerts, pill } = setup();
    if (called) alerts.nameCalled({ line: 4, name: "Jo", addressed });
    alerts.keywordCame(lines.get(5));
    assert.equal(pill(shown).hidden, false, JSON.stringify([called, addressed]));
    assert.equal(pill(shown === "call" ? "kw-call" : "call").hidden, true, JSON.stringify([called, addressed]));
  }
  const { clock, lines, alerts, pill } = setup();
  alerts.keywordCame(lines.get(5));
  assert.equal(pill("kw-call").textContent, 'captions.keywords.alert {"word":"budget, <b>x</b>","time":"10:42"}');
  assert.equal(pill("kw-call").children.length, 0, "the words are text");
  alerts.nameCalled({ line: 4, name: "Jo", addressed: false });
  assert.equal(pill("kw-call").hidden, true, "a name called hides the keyword pill");
  clock.advance(60000);
  assert.equal(pill("call").hidden, true);
});

test("the name pill is hidden by the sheet while its line is on screen in the bubbles", () => {
  let onScreen = true;
  const { alerts, pill } = setup({ inView: () => onScreen });
  alerts.nameCalled({ line: 4, name: "Jo", addressed: true });
  assert.equal(pill("call").classList.contains("in-view"), true);
  onScreen = false;
  alerts.callInView();
  assert.equal(pill("call").classList.contains("in-view"), false);
});
