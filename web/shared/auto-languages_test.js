// What Auto hears: the languages Auto translates into each language.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const { loadPage } = require("../testing/page.js");
const { autoHeard } = loadPage("setup.html", { through: "shared/auto-languages.js" }).globals;

test("the languages Auto translates into each language", () => {
  assert.deepEqual(autoHeard("en"), ["ko", "es", "zh", "ja"]);
  assert.deepEqual(autoHeard("ko"), ["en", "es", "zh", "ja"]);
  for (const target of ["ja", "zh", "es"]) assert.deepEqual(autoHeard(target), ["en", "ko"], target);
});
