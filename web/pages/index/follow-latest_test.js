// Following the newest line: the pure rules in tables, then a list in jsdom with a manual clock, a list whose
// sizes the test sets, and frames run by hand.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { JSDOM } = require("jsdom");
const { loadPage } = require("../../testing/page.js");
const loaded = loadPage("index.html", { through: "pages/index/follow-latest.js" });
const f = loaded.globals;

test("at the bottom within the slack", () => {
  assert.equal(f.atBottom({ scrollTop: 697, clientHeight: 300, scrollHeight: 1000 }), true);
  assert.equal(f.atBottom({ scrollTop: 690, clientHeight: 300, scrollHeight: 1000 }), false);
  assert.equal(f.atBottom({ scrollTop: 690, clientHeight: 300, scrollHeight: 1000 }, 10), true);
});

test("following after a scroll", () => {
  const cases = [
    [{ following: false, bottom: true, byUser: false }, true],
    [{ following: false, bottom: true, byUser: true }, true],
    [{ following: true, bottom: false, byUser: true }, false],
    [{ following: true, bottom: false, byUser: false }, true],
    [{ following: false, bottom: false, byUser: false }, false],
  ];
  for (const [s, want] of cases) assert.equal(f.followAfterScroll(s), want, JSON.stringify(s));
});

test("where each key moves the list", () => {
  const at = { scrollTop: 500, clientHeight: 300, scrollHeight: 1000 };
  const cases = [
    ["ArrowUp", 452],
    ["ArrowDown", 548],
    ["PageUp", 248],
    ["PageDown", 700],
    ["Home", 0],
    ["End", 700],
    ["Space", null],
    ["a", null],
  ];
  for (const [key, want] of cases) assert.equal(f.keyScroll(key, at), want, key);
  assert.equal(f.keyScroll("PageUp", { scrollTop: 10, clientHeight: 60, scrollHeight: 400 }), 0, "a page is at least 48 px, clamped");
  assert.equal(f.keyScroll("End", { scrollTop: 0, clientHeight: 300, scrollHeight: 100 }), 0, "a short list has its end at 0");
});

test("which key events are the history's", () => {
  const dom = new JSDOM(`<body><button id="b">b</button><div role="tablist"><button id="tab" role="tab">t</button></div>
    <input id="i"><div id="ce" contenteditable="true"></div><div role="menu"><button id="m">m</button></div>
    <dialog id="d"><button id="db">x</button></dialog><div role="slider" id="s" tabindex="0"></div></body>`);
  const d = dom.window.document;
  const ev = (key, target, more = {}) => ({ key, target, defaultPrevented: false, ...more });
  const cases = [
    [ev("PageUp", d.body), true],
    [ev("ArrowUp", d.body), true],
    [ev("ArrowDown", d.documentElement), true],
    [ev("ArrowUp", d.getElementById("b")), false, "a focused button keeps the arrows"],
    [ev("PageUp", d.getElementById("b")), true, "but gives PageUp to the history"],
    [ev("End", d.getElementById("tab")), true, "from a tab button too"],
    [ev(" ", d.body), false],
    [ev("PageUp", d.getElementById("i")), false, "typed into a field"],
    [ev("Home", d.getElementById("ce")), false, "an editable element"],
    [ev("PageUp", d.body, { ctrlKey: true }), false],
    [ev("PageUp", d.body, { altKey: true }), false],
    [ev("PageUp", d.body, { metaKey: true }), false],
    [ev("PageUp", d.body, { isComposing: true }), false],
    [ev("PageUp", d.body, { defaultPrevented: true }), false],
    [ev("PageDown", d.getElementById("m")), false, "inside a menu"],
    [ev("PageDown", d.getElementById("db")), false, "inside a dialog"],
    [ev("PageDown", d.getElementById("s")), false, "a slider"],
  ];
  for (const [e, want, why] of cases) assert.equal(f.historyKey(e), want, why || e.key);
});

// A list in jsdom whose sizes the test sets: jsdom lays nothing out.
function fixture(options = {}) {
  const dom = new JSDOM(`<body><section id="hist"></section><button id="pill" hidden></button>
    <aside id="notes" style="overflow-y:auto"><p id="np">n</p></aside><button id="b">b</button></body>`);
  const win = dom.window;
  const doc = win.document;
  const list = doc.getElementById("hist");
  const pill = doc.getElementById("pill");
  const sizes = { height: 1000, client: 300 };
  let top = 0;
  Object.defineProperty(list, "scrollHeight", { get: () => sizes.height });
  Object.defineProperty(list, "clientHeight", { get: () => sizes.client });
  Object.defineProperty(list, "scrollTop", {
    get: () => top,
    set: (v) => {
      top = Math.max(0, Math.min(sizes.height - sizes.client, v));
    },
  });
  const clock = { t: 0 };
  const frames = [];
  const calls = { back: 0, show: 0 };
  const state = { open: true, captions: true };
  const follow = f.mountFollowLatest(list, pill, {
    now: () => clock.t,
    observe: false,
    frame: (fn) => frames.push(fn),
    back: () => {
      calls.back += 1;
      state.open = false;
    },
    shown: () => state.open,
    show: () => {
      calls.show += 1;
      state.open = true;
    },
    captions: () => state.captions,
    doc,
    host: win,
    ...options,
  });
  const scroll = () => list.dispatchEvent(new win.Event("scroll"));
  const wheel = (deltaY) => list.dispatchEvent(new win.WheelEvent("wheel", { deltaY, bubbles: true }));
  const key = (k, target = doc.body) => {
    const e = new win.KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true });
    target.dispatchEvent(e);
    return e.defaultPrevented;
  };
  const runFrames = () => frames.splice(0).forEach((fn) => fn());
  return { win, doc, list, pill, sizes, clock, calls, state, follow, scroll, wheel, key, runFrames, top: () => top, setTop: (v) => (top = v) };
}

test("a layout's scroll long after a resize keeps following", () => {
  const x = fixture();
  x.follow.added();
  assert.equal(x.top(), 700);
  x.sizes.client = 200; // docked: a smaller list
  x.clock.t = 2000;
  x.setTop(300);
  x.scroll();
  assert.equal(x.follow.following(), true);
  assert.equal(x.top(), 800, "back to the newest line");
  for (let i = 0; i < 5; i++) {
    x.sizes.height += 40;
    x.follow.added();
  }
  assert.equal(x.top(), x.sizes.height - x.sizes.client);
  assert.equal(x.pill.hidden, true);
  x.sizes.client = 300; // undocked
  x.follow.stick();
  assert.equal(x.top(), x.sizes.height - 300);
});

test("a wheel up stops following; the pill follows again and closes the history once", () => {
  const x = fixture();
  x.follow.added();
  x.clock.t = 10000;
  x.wheel(-200);
  x.setTop(500);
  x.scroll();
  assert.equal(x.follow.following(), false);
  x.sizes.height = 1040;
  x.follow.added();
  assert.equal(x.top(), 500, "a new line leaves the place alone");
  assert.equal(x.pill.hidden, false);
  x.clock.t = 15000;
  x.scroll(); // a layout's scroll later
  assert.equal(x.top(), 500);
  x.pill.click();
  assert.equal(x.follow.following(), true);
  assert.equal(x.pill.hidden, true);
  assert.equal(x.top(), 740);
  assert.equal(x.calls.back, 1);
  x.scroll();
  assert.equal(x.calls.back, 1, "closed once");
});

test("back at the bottom by hand closes the history once; the list reaching its end by itself does not", () => {
  const x = fixture();
  x.follow.added();
  x.clock.t = 1000;
  x.wheel(-100);
  x.setTop(400);
  x.scroll();
  x.clock.t = 1500;
  x.wheel(100);
  x.setTop(700);
  x.scroll();
  assert.equal(x.calls.back, 1);
  x.scroll();
  assert.equal(x.calls.back, 1);
  x.clock.t = 9000;
  x.setTop(700);
  x.scroll(); // a layout at the end
  assert.equal(x.calls.back, 1);
  x.wheel(100); // a wheel turn down at the bottom returns to the live captions
  assert.equal(x.calls.back, 2);
});

test("the scroll bar held makes a late scroll the user's until the window loses the focus", () => {
  const x = fixture();
  x.follow.added();
  x.list.dispatchEvent(new x.win.Event("pointerdown", { bubbles: true }));
  x.clock.t = 5000;
  x.setTop(300);
  x.scroll();
  assert.equal(x.follow.following(), false, "the user's");
  x.follow.follow();
  x.list.dispatchEvent(new x.win.Event("pointerdown", { bubbles: true }));
  x.win.dispatchEvent(new x.win.Event("blur"));
  x.clock.t = 20000;
  x.setTop(300);
  x.scroll();
  assert.equal(x.follow.following(), true, "the layout's again");
});

test("the keys scroll the history", () => {
  const x = fixture();
  x.follow.added();
  assert.equal(x.key("PageUp"), true);
  assert.equal(x.top(), 700 - 252);
  assert.equal(x.follow.following(), false, "stopped at once");
  x.sizes.height = 1040;
  x.follow.added();
  assert.equal(x.top(), 448, "a new line does not pull it back");
  x.key("ArrowUp");
  assert.equal(x.top(), 400);
  x.key("Home");
  assert.equal(x.top(), 0);
  x.key("PageDown");
  assert.equal(x.top(), 252);
  x.key("ArrowDown");
  assert.equal(x.top(), 300);
  x.key("End");
  assert.equal(x.follow.following(), true);
  assert.equal(x.top(), 740);
  assert.equal(x.calls.back, 1);
});

test("with the history closed only a key going up opens it", () => {
  const x = fixture();
  x.state.open = false;
  assert.equal(x.key("End"), false);
  assert.equal(x.key("PageDown"), false);
  assert.equal(x.calls.show, 0);
  assert.equal(x.key("PageUp"), true);
  assert.equal(x.calls.show, 1);
  assert.equal(x.top(), 0 + Math.max(0, 0)); // from the top (never settled): clamped at 0
  x.state.captions = false;
  x.state.open = true;
  assert.equal(x.key("PageUp"), false, "the notes or ask view keeps its keys");
});

test("after a press in another scrolled area that shows, its keys are its own", () => {
  const x = fixture();
  const notes = x.doc.getElementById("notes");
  Object.defineProperty(notes, "scrollHeight", { get: () => 500 });
  Object.defineProperty(notes, "clientHeight", { get: () => 100 });
  x.doc.getElementById("np").dispatchEvent(new x.win.Event("pointerdown", { bubbles: true }));
  assert.equal(x.key("PageUp"), false);
  notes.hidden = true;
  assert.equal(x.key("PageUp"), true, "a scrolled area no longer showing keeps no keys");
});

test("the jump-back closes after three minutes without input, at once on docking, never once scrolled by the reader", () => {
  const dom = new JSDOM(`<body><section id="hist"></section></body>`);
  const doc = dom.window.document;
  const list = doc.getElementById("hist");
  const timers = new Map();
  let next = 1;
  let t = 0;
  let closed = 0;
  const jump = f.mountJumpBack({
    close: () => (closed += 1),
    list,
    doc,
    setTimer: (fn, ms) => (timers.set(next, { fn, at: t + ms }), next++),
    clearTimer: (id) => timers.delete(id),
    now: () => t,
  });
  const advance = (ms) => {
    t += ms;
    for (const [id, tm] of [...timers]) if (tm.at <= t) (timers.delete(id), tm.fn());
  };
  jump.start();
  advance(170000);
  doc.body.dispatchEvent(new dom.window.Event("pointermove", { bubbles: true }));
  advance(170000);
  assert.equal(closed, 0, "input re-arms the timer");
  advance(10000);
  assert.equal(closed, 1);
  assert.equal(jump.active(), false);

  jump.start();
  jump.docked();
  assert.equal(closed, 2);

  jump.start();
  list.dispatchEvent(new dom.window.WheelEvent("wheel", { deltaY: -50, bubbles: true }));
  advance(300);
  list.dispatchEvent(new dom.window.Event("scroll"));
  assert.equal(jump.active(), false);
  advance(400000);
  assert.equal(closed, 2, "the reader's history stays");

  jump.start();
  jump.end();
  advance(400000);
  assert.equal(closed, 2);
});
