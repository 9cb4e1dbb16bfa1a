// The notes chip, the dot's tooltip and the server mark: the chip's form, who translated a line, the mark's
// look, the translator after a speed measurement, and the mounted chip with its panel in jsdom (the count, the
// panel's paragraphs, closing by a press outside or Escape caught before the window's own).
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const { JSDOM } = require("jsdom");
const { loadPage } = require("../testing/page.js");
const loaded = loadPage("index.html", { through: "captions/state-notes.js" });
const n = loaded.globals;

const t = (key, vars) => (key === "captions.state_notes.more" ? "+" + vars.count : key);

test("noteChip", () => {
  assert.deepEqual(n.noteChip([]), { hidden: true, text: "", more: 0, tip: "" });
  assert.deepEqual(n.noteChip(["", null]), { hidden: true, text: "", more: 0, tip: "" });
  assert.deepEqual(n.noteChip(undefined), { hidden: true, text: "", more: 0, tip: "" });
  assert.deepEqual(n.noteChip([" GPU full ", "Late"]), { hidden: false, text: "GPU full", more: 1, tip: "GPU full\nLate" });
  assert.deepEqual(n.noteChip(["One", " ", 7, "Two", "Three"]), { hidden: false, text: "One", more: 2, tip: "One\nTwo\nThree" });
});

test("dotTip never says nothing leaves while the sound is sent", () => {
  const cases = [
    [false, true, true, ""],
    [true, false, false, "captions.listening_where.local"],
    [true, true, false, "captions.listening_where.cloud"],
    [true, false, true, "captions.listening_where.recognition_cloud"],
    [true, true, true, "captions.listening_where.recognition_cloud"],
  ];
  for (const [listening, cloud, heard, want] of cases) assert.equal(n.dotTip(listening, cloud, t, heard), want, JSON.stringify([listening, cloud, heard]));
});

test("translatedBy", () => {
  const line = (extra) => Object.assign({ kind: "line", target: "안녕", lang: { source: "en", target: "ko" } }, extra);
  const cases = [
    [line({ via: "cloud" }), "cloud"],
    [line({ via: "refined" }), "cloud"],
    [line({ via: "fallback" }), "cloud"],
    [line({ via: "device" }), "device"],
    [line({ via: "retranslated" }), null],
    [line({ via: "device", untranslated: true }), null],
    [line({ via: "device", error: "timed out" }), null],
    [line({ via: "device", target: "" }), null],
    [line({ via: "device", lang: { source: "en", target: "en" } }), null],
    [Object.assign(line({ via: "cloud" }), { kind: "also" }), null],
    [line({}), null],
    [null, null],
  ];
  for (const [event, want] of cases) assert.equal(n.translatedBy(event), want, JSON.stringify(event));
});

test("cloudMark, keepsUp and translatorAfterSpeed", () => {
  assert.deepEqual(n.cloudMark(true, "cloud"), { dim: true, tip: "captions.cloud_paused_tip" });
  assert.deepEqual(n.cloudMark(true, "device"), { dim: true, tip: "captions.cloud_paused_tip" });
  assert.deepEqual(n.cloudMark(false, "device"), { dim: true, tip: "captions.cloud_device_tip" });
  assert.deepEqual(n.cloudMark(false, "cloud"), { dim: false, tip: "captions.cloud_tip" });
  assert.deepEqual(n.cloudMark(false, null), { dim: false, tip: "captions.cloud_tip" });
  assert.deepEqual(["real-time", "delayed", "slow", undefined].map(n.keepsUp), [true, false, false, false]);
  const cases = [
    [null, "delayed", "device", "device"],
    [true, "delayed", "device", null],
    [false, "real-time", "cloud", null],
    [true, "real-time", "device", "device"],
    [false, "slow", "cloud", "cloud"],
  ];
  for (const [was, tier, by, want] of cases) assert.equal(n.translatorAfterSpeed(was, tier, by), want, JSON.stringify([was, tier, by]));
});

function mounted() {
  const dom = new JSDOM('<!doctype html><button id="note-chip"><span></span><b></b></button><div id="note-pop"></div><p id="away">away</p>');
  const doc = dom.window.document;
  const chip = doc.getElementById("note-chip");
  const panel = doc.getElementById("note-pop");
  const notes = n.mountStateNotes(chip, panel, t);
  const windowEscapes = [];
  dom.window.addEventListener("keydown", (e) => windowEscapes.push(e.key));
  const press = (target) => target.dispatchEvent(new dom.window.MouseEvent("pointerdown", { bubbles: true }));
  const escape = () => doc.body.dispatchEvent(new dom.window.KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true }));
  return { dom, doc, chip, panel, notes, press, escape, windowEscapes };
}

test("the chip shows the first note and +N; its panel every note; a press outside or Escape closes it", () => {
  const m = mounted();
  assert.equal(m.chip.hidden, true);
  m.notes.show(["GPU full", "Late: recognition on the CPU", "Now listening for <b>Korean</b>"]);
  assert.equal(m.chip.hidden, false);
  assert.equal(m.chip.querySelector("span").textContent, "GPU full");
  assert.equal(m.chip.querySelector("b").textContent, "+2");
  assert.equal(m.chip.getAttribute("title"), "GPU full\nLate: recognition on the CPU\nNow listening for <b>Korean</b>\ncaptions.state_notes.tip");
  assert.equal(m.panel.querySelectorAll("p").length, 3);
  assert.equal(m.panel.querySelectorAll("b").length, 0, "a note's text stays text");
  assert.equal(m.panel.hidden, true);
  m.chip.click();
  assert.equal(m.panel.hidden, false);
  assert.equal(m.chip.getAttribute("aria-expanded"), "true");
  m.press(m.panel.querySelector("p"));
  assert.equal(m.panel.hidden, false, "a press inside keeps it");
  m.press(m.doc.getElementById("away"));
  assert.equal(m.panel.hidden, true);
  assert.equal(m.chip.getAttribute("aria-expanded"), "false");
  m.chip.click();
  m.escape();
  assert.equal(m.panel.hidden, true);
  assert.deepEqual(m.windowEscapes, [], "the window's own Escape does nothing that time");
  m.escape();
  assert.deepEqual(m.windowEscapes, ["Escape"], "a closed panel lets Escape through");
  m.notes.show(["One"]);
  assert.equal(m.chip.querySelector("b").hidden, true);
  m.chip.click();
  m.notes.show(["", "  "]);
  assert.equal(m.chip.hidden, true);
  assert.equal(m.panel.hidden, true);
  assert.equal(m.panel.children.length, 0);
  m.notes.show(["Back"]);
  m.notes.hide();
  assert.equal(m.chip.hidden, true);
  assert.equal(m.panel.children.length, 0);
});

test("a page without the chip mounts nothing", () => {
  const notes = n.mountStateNotes(null, null, t);
  notes.show(["x"]);
  notes.hide();
});
