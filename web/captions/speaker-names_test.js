// Speaker names across merges: names carried along chains, labels followed, the open name question moved or
// closed.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const { loadPage } = require("../testing/page.js");
const loaded = loadPage("index.html", { through: "captions/speaker-names.js" });
const s = loaded.globals;
// maps made in the page, as the page makes them (a map of another realm is no Map to the page)
const PageMap = loaded.window.Map;

test("names follow merges; the kept label's own name wins", () => {
  const names = new PageMap([[3, "Ann"], [1, "Bo"], [4, "Cy"]]);
  let after = s.carryNames(names, [[3, 2], [4, 1]]);
  assert.deepEqual([...after].sort(), [[1, "Bo"], [2, "Ann"]]);
  assert.equal(names.size, 3, "the page's map is left as it was");
  after = s.carryNames(after, [[2, 6], [5, 1]]);
  assert.deepEqual([...after].sort(), [[1, "Bo"], [6, "Ann"]]);
  assert.deepEqual([...s.carryNames(names, [])].sort(), [...names].sort());
  assert.deepEqual([...s.carryNames({ 3: "Ann" }, [[3, 2]])], [[2, "Ann"]]);
});

test("labels and the open name question after merges", () => {
  assert.equal(s.followMerges(3, [[3, 2], [2, 1]]), 1);
  assert.equal(s.followMerges(5, [[3, 2]]), 5);
  const ask = { speaker: 3, name: "Ann" };
  assert.equal(s.suggestionAfter(ask, [[5, 4]], new PageMap()), ask);
  assert.deepEqual(s.suggestionAfter(ask, [[3, 2]], new PageMap()), { speaker: 2, name: "Ann" });
  assert.equal(s.suggestionAfter(ask, [[3, 2]], new PageMap([[2, "Bo"]])), null);
  assert.equal(s.suggestionAfter(null, [[3, 2]], new PageMap()), null);
});
