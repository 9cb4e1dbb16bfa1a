// The floating window's views: when it shows tabs, and the view after the column opens or closes.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { tabbedFor, viewAfter } = require("./view-tabs.js");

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
