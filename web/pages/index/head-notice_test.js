// The notice row: which card's notice takes its turn, and the row's tooltip.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { rowNotice, rowNoticeTip } = require("./head-notice.js");

test("the notice in turn", () => {
  const card = (id, notice, own, shown) => ({ id, notice, own, shown });
  const cases = [
    [[card("consent", true, false, false), card("cpu-slow", true, false, true), card("cpu-build", true, false, true), card("keywords", false, true, false)], "cpu-slow"],
    [[card("consent", true, false, false), card("keywords", false, true, false)], null],
    [[card("cpu-slow", true, false, true), card("sharing", false, true, true)], null],
    [[card("sharing", false, true, false), card("no-sound", true, false, true)], "no-sound"],
    [[], null],
    [null, null],
  ];
  for (const [cards, want] of cases) assert.equal(rowNotice(cards), want, JSON.stringify(cards));
});

test("the row's tooltip", () => {
  assert.equal(rowNoticeTip(["  Captions are late ", "Recognition runs on the\n  CPU.", "", null]), "Captions are late\nRecognition runs on the CPU.");
  assert.equal(rowNoticeTip([]), "");
  assert.equal(rowNoticeTip(undefined), "");
});
