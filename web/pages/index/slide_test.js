// The shared slide: when it is offered, when a slide is a new one, and its lines drawn as text.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { loadPage } = require("../../testing/page.js");
const loaded = loadPage("index.html", { through: "pages/index/slide.js" });
const { slideShown, newSlide, slideHtml } = loaded.globals;
const { esc } = loaded.globals;


test("the slide is offered in meetings with translated captions", () => {
  const cases = [
    [{ slide_translation: true, profile: "meeting" }, true],
    [{ slide_translation: true }, true],
    [{ slide_translation: true, profile: "talk", caption_language: "same" }, true],
    [{ slide_translation: true, profile: "viewing" }, false],
    [{ slide_translation: true, caption_language: "same" }, false],
    [{ slide_translation: false }, false],
    [{}, false],
    [null, false],
  ];
  for (const [settings, want] of cases) assert.equal(slideShown(settings), want, JSON.stringify(settings));
});

test("a new slide is one whose lines say other words", () => {
  const a = { lines: [["Q3 plan", null, false], ["Budget", null, false]], complete: false };
  const translated = { lines: [["Q3 plan", "3분기 계획", true], ["Budget", "예산", true]], complete: true };
  const cases = [
    [null, a, true],
    [a, translated, false],
    [a, { lines: [["Q3 plan", null, false]] }, true],
    [a, { lines: [["Budget", null, false], ["Q3 plan", null, false]] }, true],
    [a, { lines: [["Q3 plan\nBudget", null, false]] }, false],
    [null, { lines: [] }, false],
    [{ lines: "bad" }, { lines: [] }, false],
    [a, null, true],
  ];
  for (const [before, e, want] of cases) assert.equal(newSlide(before, e), want, JSON.stringify([before, e]));
});

test("the slide's lines: translated, waiting, as is, and none", () => {
  const t = (k) => k;
  const translated = { language: "ko", from: "en", complete: false, lines: [["<b>Plan</b>", "<i>계획</i>", true]] };
  assert.equal(
    slideHtml(translated, t, esc),
    '<ul class="sl-lines"><li class="sl-line"><div class="sl-tr" lang="ko">&lt;i&gt;계획&lt;/i&gt;</div>' +
      '<div class="sl-src" lang="en">&lt;b&gt;Plan&lt;/b&gt;</div></li></ul>'
  );
  const looks = (e) => Array.from(e.lines, (_, i) => i).map((i) => slideHtml(e, t, esc).split("<li ")[i + 1].split('"')[1]);
  const lines = [["Untried", null, false], ["Tried", null, true]];
  assert.deepEqual(looks({ language: "ko", from: "en", complete: false, lines }), ["sl-line sl-wait", "sl-line sl-as-is"]);
  assert.deepEqual(looks({ language: "ko", from: "en", complete: true, lines }), ["sl-line sl-as-is", "sl-line sl-as-is"]);
  assert.equal(
    slideHtml({ language: "ko", from: "en", complete: true, lines: [["A <b>", null, false]] }, t, esc),
    '<ul class="sl-lines"><li class="sl-line sl-as-is"><div class="sl-tr" lang="en">A &lt;b&gt;</div></li></ul>',
    "a line without its translation has no second row"
  );
  for (const none of [null, {}, { lines: [] }, { lines: ["bad"] }]) {
    assert.equal(slideHtml(none, t, esc), '<p class="n-empty">slide.empty</p>', JSON.stringify(none));
  }
});
