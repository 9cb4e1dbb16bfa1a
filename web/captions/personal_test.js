// The token of a hidden personal detail, as every caption block reads it.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const { loadPage } = require("../testing/page.js");
const loaded = loadPage("index.html", { through: "captions/bubbles.js" });
const { PERSONAL_TOKEN, personalToken, personalTokens, personalView, personalMask } = loaded.globals;

test("a detail's token is U+E000, its number, U+E001", () => {
  assert.equal(PERSONAL_TOKEN.open, "\uE000");
  assert.equal(PERSONAL_TOKEN.close, "\uE001");
  const cases = [
    [0, "\uE0000\uE001"],
    [12, "\uE00012\uE001"],
    ["7", "\uE0007\uE001"],
    [-3, "\uE0000\uE001"],
    [2.9, "\uE0002\uE001"],
    [NaN, "\uE0000\uE001"],
  ];
  for (const [n, want] of cases) assert.equal(personalToken(n), want, String(n));
  assert.deepEqual(personalTokens("call " + personalToken(3) + " at " + personalToken(41) + " or \uE000x\uE001"), [3, 41]);
  assert.deepEqual(personalTokens(null), []);
});

test("the bubbles read a number's edge by the same characters", () => {
  const bubbles = loaded.globals;
  const chips = bubbles.numberChipsHtml;
  assert.equal(typeof chips, "function");
  const kw = (s) => s;
  const text = "call " + personalToken(103) + " at 3";
  assert.equal(chips(text, ["0"], kw), text, "the detail's number is no number of the caption");
});

test("while details cannot be found, text shows as it came, escaped", () => {
  const esc = (s) => String(s).replace(/&/g, "&amp;").replace(/</g, "&lt;");
  const view = personalView((k) => k, esc);
  assert.equal(view.on, false);
  assert.equal(view.hide("Call 010-1234-5678"), "Call 010-1234-5678");
  assert.equal(view.text("<b>Kim</b>"), "&lt;b>Kim&lt;/b>");
  assert.equal(view.html("a &amp; b"), "a &amp; b");
  assert.doesNotThrow(() => view.bind(null));
  assert.equal(personalMask("Kim"), "Kim");
});
