// The caption preview: where it shows, the shape of the captions for each profile, and the sample's languages
// and lines for every pair, video language and same-language case.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const { loadPage } = require("../testing/page.js");
const loaded = loadPage("index.html", { through: "captions/caption-preview.js" });
const p = loaded.globals;

test("the preview shows on the Captions page only, at its top", () => {
  assert.equal(p.showsPreview({ page: "captions", query: "" }, {}), true);
  assert.equal(p.showsPreview({ page: "captions", query: "size" }, {}), false);
  assert.equal(p.showsPreview({ page: "captions" }, { mobile: true }), false);
  assert.equal(p.showsPreview({ page: "general" }, {}), false);
  assert.equal(p.previewSlot("captions", ["size", "look"]), 0);
});

test("the shape of the captions", () => {
  const cases = [
    [{}, "float"],
    [{ profile: "meeting" }, "float"],
    [{ caption_position: "top" }, "top"],
    [{ caption_position: "bottom" }, "bottom"],
    [{ mode: "room" }, "float"],
    [{ mode: "room", room_view: true, caption_position: "top" }, "room"],
    [{ mode: "room", room_view: true, caption_mini: true }, "room"],
    [{ profile: "viewing", caption_mini: true, caption_position: "top", mode: "room", room_view: true }, "band"],
    [{ profile: "talk", mode: "room", room_view: true }, "float"],
    [{ profile: "talk", mode: "room", room_view: true, caption_position: "top" }, "top"],
    [{ profile: "talk", caption_mini: true }, "mini"],
    [{ caption_mini: true, caption_position: "bottom" }, "mini"],
  ];
  for (const [settings, shape] of cases) assert.equal(p.previewShape(settings), shape, JSON.stringify(settings));
});

test("the pair for every profile", () => {
  const cases = [
    [{}, "en-ko"],
    [{ meeting_pair: "nope" }, "en-ko"],
    ...p.MEETING_PAIR_IDS.map((id) => [{ meeting_pair: id }, id]),
    [{ profile: "talk", meeting_pair: "en-ja" }, "en-ja"],
    [{ profile: "talk", meeting_pair: "ja-en" }, "en-ko"],
    [{ profile: "talk", talk_language: "ko", meeting_pair: "en-ja" }, "ko-en"],
    [{ profile: "viewing", viewing_language: "en", meeting_pair: "en-es" }, "en-es"],
    [{ profile: "viewing" }, "en-ko"],
    [{ profile: "viewing", viewing_language: "auto" }, "en-ko"],
    [{ profile: "viewing", viewing_language: "ja" }, "ja-en"],
    [{ profile: "viewing", viewing_language: "zh" }, "zh-en"],
    [{ profile: "viewing", viewing_language: "es" }, "es-en"],
    [{ profile: "viewing", viewing_language: "ko" }, "ko-en"],
    [{ profile: "viewing", viewing_language: "ko", viewing_captions: "xx" }, "ko-en"],
    ...["en", "ja", "zh", "es"].map((to) => [{ profile: "viewing", viewing_language: "ko", viewing_captions: to }, "ko-" + to]),
  ];
  for (const [settings, pair] of cases) {
    const sample = p.sampleFor(settings);
    assert.equal(sample.source_lang + "-" + sample.lang, pair, JSON.stringify(settings));
    const table = settings.profile === "viewing" ? p.VIDEO : p.MEETING;
    assert.deepEqual(
      [sample.prev, sample.cur, sample.source, sample.prev_source],
      [table[sample.lang].prev, table[sample.lang].cur, table[sample.source_lang].cur, table[sample.source_lang].prev],
    );
    assert.equal(sample.same, undefined);
  }
  const meeting = p.sampleFor({});
  assert.equal(meeting.cur, "그러면 테이블마다 이슈를 하나씩 만들어 두면 좋겠어요.");
  assert.equal(meeting.source, "So it would be good to open an issue for each table.");
});

test("same-language samples", () => {
  const cases = [
    [{ caption_language: "same" }, "en", p.MEETING],
    [{ caption_language: "same", meeting_language: "ko", meeting_pair: "ja-en" }, "ko", p.MEETING],
    [{ caption_language: "same", profile: "viewing", viewing_language: "ko", viewing_captions: "ja" }, "ko", p.VIDEO],
    [{ caption_language: "same", profile: "viewing", viewing_language: "en" }, "en", p.VIDEO],
    [{ caption_language: "same", profile: "viewing", viewing_language: "ja" }, "ja", p.VIDEO],
    [{ caption_language: "same", meeting_pair: "es-en" }, "en", p.MEETING],
  ];
  for (const [settings, lang, table] of cases) {
    assert.deepEqual(p.sampleFor(settings), {
      lang,
      source_lang: lang,
      prev: table[lang].prev,
      cur: table[lang].cur,
      source: table[lang].cur,
      prev_source: table[lang].prev,
      same: true,
    });
  }
  assert.equal(p.sampleFor({ caption_language: "same", profile: "talk" }).same, undefined);
});
