// The question box's tooltip: where answers come from, and the ask shortcut as the user sees it.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { askTitle } = require("./ask.js");

test("the tooltip names the shortcut when there is one", () => {
  const t = (key, vars) => (key === "ask.shortcut" ? `Ask (${vars.keys})` : key === "ask.note" ? "From this meeting only." : key);
  assert.equal(askTitle(t, "CommandOrControl+Shift+Slash", false), "From this meeting only. Ask (Ctrl+Shift+/)");
  assert.equal(askTitle(t, "", false), "From this meeting only.");
  assert.equal(askTitle(t, null, false), "From this meeting only.");
});
