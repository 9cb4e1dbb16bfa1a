// The line ids an item of the notes points at.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const { JSDOM } = require("jsdom");
const { loadPage } = require("../testing/page.js");
const loaded = loadPage("index.html", { through: "captions/notes.js" });
const { linesOf } = loaded.globals;

test("the line ids of the nearest item", () => {
  const { document } = new JSDOM('<ul><li data-lines="3, 7 12"><b id="in">x</b></li><li data-lines="4,x,-1" id="odd"></li><li id="none"></li></ul>').window;
  assert.deepEqual(linesOf(document.getElementById("in")), [3, 7, 12]);
  assert.deepEqual(linesOf(document.getElementById("odd")), [4]);
  assert.deepEqual(linesOf(document.getElementById("none")), []);
  assert.deepEqual(linesOf(null), []);
});
