// Same-language captions by the settings, and the line ids an item of the notes points at.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const { JSDOM } = require("jsdom");
const { loadPage } = require("../testing/page.js");
const loaded = loadPage("index.html", { through: "captions/notes.js" });
const { sameLanguage, linesOf } = loaded.globals;

test("same-language captions", () => {
  const cases = [
    [{ caption_language: "same", profile: "meeting" }, true],
    [{ caption_language: "same" }, true],
    [{ caption_language: "same", profile: "viewing" }, true],
    [{ caption_language: "same", profile: "talk" }, false],
    [{ caption_language: "ko", profile: "meeting" }, false],
    [{}, false],
    [null, false],
  ];
  for (const [settings, want] of cases) assert.equal(sameLanguage(settings), want, JSON.stringify(settings));
});

test("the line ids of the nearest item", () => {
  const { document } = new JSDOM('<ul><li data-lines="3, 7 12"><b id="in">x</b></li><li data-lines="4,x,-1" id="odd"></li><li id="none"></li></ul>').window;
  assert.deepEqual(linesOf(document.getElementById("in")), [3, 7, 12]);
  assert.deepEqual(linesOf(document.getElementById("odd")), [4]);
  assert.deepEqual(linesOf(document.getElementById("none")), []);
  assert.deepEqual(linesOf(null), []);
});
