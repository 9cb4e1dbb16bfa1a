// The header's pill group: the end button asks first during a meeting and "keep" keeps it, the modal's room
// hooks grow and put back a low window, the earphone voice turns over, and the events from other places.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { JSDOM } = require("jsdom");
const { loadPage } = require("../../testing/page.js");
const loaded = loadPage("index.html", { through: "pages/index/pill-group.js" });
const { pillRoom, mountPillGroup } = loaded.globals;

const tick = () => new Promise((resolve) => setImmediate(resolve));

function pills({ state = "listening", profile = "meeting", sample = false, answer = "keep", side = "below" } = {}) {
  const dom = new JSDOM('<!doctype html><button id="whisper-tool" class="on"></button><button id="close"></button>');
  const doc = dom.window.document;
  const calls = [];
  const asked = [];
  const heard = {};
  const pauses = [];
  const invoke = (name, args) => {
    calls.push([name, args]);
    return Promise.resolve(name === "menu_room" && args.open ? side : null);
  };
  const ask = (request) => {
    asked.push(request);
    return typeof answer === "function" ? answer(request) : Promise.resolve(answer);
  };
  const listen = (name, fn) => {
    heard[name] = fn;
    return Promise.resolve(() => {});
  };
  const api = mountPillGroup(doc, { invoke, listen, t: (k) => k, ask, state: () => state, profile: () => profile, sample: () => sample, pauseAsked: (on) => pauses.push(on) });
  return { doc, calls, asked, heard, pauses, api };
}

test("ending: asked during a meeting, never while watching, a sample or idle", async () => {
  const cases = [
    [{ answer: "keep" }, 1, false],
    [{ answer: "end" }, 1, true],
    [{ answer: () => Promise.reject(new Error("no modal")) }, 1, true],
    [{ state: "idle" }, 0, true],
    [{ profile: "viewing" }, 0, true],
    [{ sample: true }, 0, true],
  ];
  for (const [options, asks, hides] of cases) {
    const p = pills(options);
    p.doc.getElementById("close").click();
    for (let i = 0; i < 4; i++) await tick();
    assert.equal(p.asked.length, asks, JSON.stringify(options));
    assert.equal(p.calls.some((c) => c[0] === "hide_captions"), hides, JSON.stringify(options));
  }
  const p = pills({ answer: "keep" });
  p.heard["close-asked"]({ payload: "settings" });
  await tick();
  assert.equal(p.asked.length, 0, "another window's close is not ours");
  p.heard["close-asked"]({ payload: "captions" });
  await tick();
  assert.equal(p.asked.length, 1);
});

test("the modal's room hooks grow a low window and put it back", async () => {
  const dom = new JSDOM("<!doctype html><p>");
  const doc = dom.window.document;
  const calls = [];
  let side = "above";
  const room = pillRoom(doc, (name, args) => {
    calls.push([name, args]);
    return name === "menu_room" && args.open ? Promise.resolve(side) : Promise.reject(new Error("gone"));
  });
  assert.equal(await room.grow(240), true);
  assert.deepEqual(calls[0], ["menu_room", { open: true, height: 240, modal: true }]);
  assert.ok(doc.documentElement.style.getPropertyValue("--strip-h").endsWith("px"));
  side = "";
  assert.equal(await room.grow(240), false);
  doc.documentElement.classList.add("menu-out", "menu-above");
  await room.shrink();
  assert.deepEqual(calls.at(-1), ["menu_room", { open: false }]);
  assert.equal(doc.documentElement.className, "", "the classes go even when putting back fails");
});

test("the earphone voice turns over, and a pause from elsewhere reaches the button", async () => {
  const p = pills();
  const w = p.doc.getElementById("whisper-tool");
  w.click();
  assert.deepEqual(p.calls.at(-1), ["set_whisper", { on: false }]);
  assert.equal(w.classList.contains("on"), false);
  assert.equal(w.title, "captions.whisper.on");
  w.click();
  assert.deepEqual(p.calls.at(-1), ["set_whisper", { on: true }]);
  assert.equal(w.title, "captions.whisper.off");
  p.heard["pause-asked"]({ payload: true });
  p.heard["pause-asked"]({ payload: "yes" });
  assert.deepEqual(p.pauses, [true, false]);
});
