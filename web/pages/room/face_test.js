// Face to face: the user's side's model event by event, the two halves and their markup (escaped), the
// divider's state rules, the fit of a meeting, and the by-turns functions.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { loadPage } = require("../../testing/page.js");
const f = loadPage("room.html", { through: "pages/room/face.js" }).globals;
const { esc } = f;
const t = (key, values) => key + (values ? JSON.stringify(values) : "");
const KO_EN = { source: "ko", target: "en" };

// applied: the model after each event in turn, the i-th arriving at 1000 * (i + 1) ms.
function applied(events, model = f.faceModel()) {
  return events.reduce((m, e, i) => f.faceApply(m, e, 1000 * (i + 1)), model);
}

const line = (id, source, target, extra = {}) => ({ kind: "line", id, source, target, lang: KO_EN, ...extra });

test("faceApply gives a new model and leaves the old one as it was", () => {
  const before = f.faceModel();
  const after = f.faceApply(before, line(1, "안녕", "Hello"), 5);
  assert.notEqual(after, before);
  assert.deepEqual(before, f.faceModel());
  assert.deepEqual(after.mine, [{ id: 1, source: "안녕", target: "Hello", untranslated: false, at: 5 }]);
});

test("the user's lines", async (t_) => {
  const cases = [
    {
      name: "a line arriving twice keeps its place in time",
      events: [line(1, "하나", "One"), line(2, "둘", "Two"), line(1, "하나요", "One, yes")],
      mine: [
        { id: 1, source: "하나요", target: "One, yes", untranslated: false, at: 1000 },
        { id: 2, source: "둘", target: "Two", untranslated: false, at: 2000 },
      ],
    },
    {
      name: "an empty target shows the source, marked untranslated",
      events: [line(1, "안녕", "")],
      mine: [{ id: 1, source: "안녕", target: "안녕", untranslated: true, at: 1000 }],
    },
    {
      name: "a line the event calls untranslated",
      events: [line(1, "안녕", "안녕", { untranslated: true })],
      mine: [{ id: 1, source: "안녕", target: "안녕", untranslated: true, at: 1000 }],
    },
    {
      name: "a sentence shown as heard never enters",
      events: [line(1, "Hello", "Hello", { lang: { source: "en", target: "en" } })],
      mine: [],
    },
    { name: "a line without an id", events: [{ kind: "line", source: "안녕", target: "Hi" }], mine: [] },
  ];
  for (const c of cases) {
    await t_.test(c.name, () => assert.deepEqual(applied(c.events).mine, c.mine));
  }
});

test("65 lines keep the last 60", () => {
  const events = Array.from({ length: 65 }, (_, i) => line(i + 1, "말 " + i, "Line " + i));
  const mine = applied(events).mine;
  assert.equal(mine.length, f.FACE_KEEP);
  assert.equal(mine[0].id, 6);
  assert.equal(mine[59].id, 65);
});

test("live words and drafts", async (t_) => {
  const heard = { source: "en", target: "en" };
  const cases = [
    {
      name: "a partial joins source and tail, empty parts left out",
      events: [{ kind: "partial", id: 3, source: "", tail: "안녕하세요", lang: KO_EN }],
      live: { id: 3, source: "안녕하세요" },
      draft: null,
    },
    {
      name: "a draft with its masking",
      events: [{ kind: "draft", id: 3, target: "Hello", masked: 2, masked_unit: "words", lang: KO_EN }],
      live: null,
      draft: { id: 3, target: "Hello", masked: 2, unit: "words" },
    },
    {
      name: "the line of the sentence clears both",
      events: [
        { kind: "partial", id: 3, source: "안녕", tail: "하세요", lang: KO_EN },
        { kind: "draft", id: 3, target: "Hello", lang: KO_EN },
        line(3, "안녕하세요", "Hello"),
      ],
      live: null,
      draft: null,
    },
    {
      name: "another sentence's discard keeps them",
      events: [{ kind: "partial", id: 3, source: "안녕", tail: "" }, { kind: "discard", id: 2 }],
      live: { id: 3, source: "안녕" },
      draft: null,
    },
    {
      name: "a partial and a draft shown as heard are ignored",
      events: [
        { kind: "partial", id: 3, source: "Hi", tail: "", lang: heard },
        { kind: "draft", id: 3, target: "Hi", lang: heard },
      ],
      live: null,
      draft: null,
    },
    {
      name: "any state but listening clears them",
      events: [{ kind: "partial", id: 3, source: "안녕", tail: "" }, { kind: "state", state: "waiting" }],
      live: null,
      draft: null,
    },
    {
      name: "events with missing fields change nothing",
      events: [
        { kind: "partial", id: 3, source: "안녕", tail: "" },
        { kind: "partial" },
        { kind: "draft" },
        { kind: "discard" },
        { kind: "state" },
        { kind: "notice" },
        null,
        "line",
        { kind: "music" },
      ],
      live: { id: 3, source: "안녕" },
      draft: null,
    },
  ];
  for (const c of cases) {
    await t_.test(c.name, () => {
      const model = applied(c.events);
      assert.deepEqual(model.live, c.live);
      assert.deepEqual(model.draft, c.draft);
    });
  }
});

test("the hot phone is cleared only by a heat notice that is not paused", () => {
  let model = applied([{ kind: "notice", notice: "heat", paused: true, level: "serious" }]);
  assert.deepEqual(model.heat, { level: "serious" });
  model = applied([{ kind: "notice", notice: "recognition-slow" }, { kind: "state", state: "listening" }], model);
  assert.deepEqual(model.heat, { level: "serious" });
  assert.equal(model.notice, null); // listening clears the notice, not the heat
  model = applied([{ kind: "notice", notice: "heat", paused: false, level: "fair" }], model);
  assert.equal(model.heat, null);
  assert.deepEqual(applied([{ kind: "notice", notice: "heat", paused: true }]).heat, { level: "" });
  assert.equal(applied([{ kind: "notice", notice: "heat" }]).heat, null);
});

test("the memory warning stays once set", () => {
  const model = applied([
    { kind: "notice", notice: "gpu-memory-unknown" },
    { kind: "state", state: "loading" },
    { kind: "notice", notice: "translation-warming" },
  ]);
  assert.equal(model.memoryUnknown, true);
  assert.equal(model.notice.notice, "translation-warming");
});

test("faceStatus follows the state rules in order", async (t_) => {
  const state = (s, extra = {}) => ({ kind: "state", state: s, ...extra });
  const notice = (n) => ({ kind: "notice", notice: n });
  const hot = { kind: "notice", notice: "heat", paused: true, level: "serious" };
  const cases = [
    ["no state yet", [], "room.face.starting", ""],
    ["no room", [state("failed", { code: "no-room", free_mb: 900, needed_mb: 2100 })],
      'room.face.no_room{"free":900,"needed":2100}', "warn"],
    ["no room, free memory unknown", [state("failed", { code: "no-room", needed_mb: 2100 })],
      'room.face.no_room_unknown{"needed":2100}', "warn"],
    ["the meeting first", [state("failed", { code: "meeting-first" })], "room.face.meeting_first", "warn"],
    ["Korean missing", [state("failed", { code: "korean-missing" })], "speak.failed.korean_missing", "warn"],
    ["models missing", [state("failed", { code: "models-missing" })], "speak.failed.models_missing", "warn"],
    ["another failure with its error", [state("failed", { code: "x", error: "<b>boom</b>" })],
      'speak.failed.other{"error":"<b>boom</b>"}', "warn"],
    ["another failure with its code", [state("failed", { code: "odd" })], 'speak.failed.other{"error":"odd"}', "warn"],
    ["a failure with neither", [state("failed")], 'speak.failed.other{"error":""}', "warn"],
    ["asking for the microphone", [state("permission")], "speak.mic_asking", "warn"],
    ["a denied microphone before the hot phone", [hot, state("permission", { denied: true })],
      "speak.mic_denied", "warn"],
    ["loading", [state("loading")], "room.face.starting", ""],
    ["waiting", [state("waiting")], "room.face.waiting", "warn"],
    ["a hot phone before a notice", [state("listening"), notice("recognition-slow"), hot],
      "captions.heat_paused", "warn"],
    ["warming", [state("listening"), notice("translation-warming")], "room.face.warming", "on"],
    ["slow", [state("listening"), notice("recognition-on-cpu")], "room.face.slow", "warn"],
    ["behind", [state("listening"), notice("falling-behind")], "room.face.slow", "warn"],
    ["no translation", [state("listening"), notice("translation-unavailable")], "room.face.no_translation", "warn"],
    ["listening", [state("listening"), notice("something-else")], 'room.face.listening{"language":"한국어"}', "on"],
    ["memory unknown", [notice("gpu-memory-unknown"), state("listening")],
      'room.face.listening{"language":"한국어"} · room.face.memory_unknown', "on"],
    ["memory unknown before any state", [notice("gpu-memory-unknown")],
      "room.face.starting · room.face.memory_unknown", ""],
    ["memory unknown is not added to a failure",
      [notice("gpu-memory-unknown"), state("failed", { code: "meeting-first" })], "room.face.meeting_first", "warn"],
    ["nor to permission", [notice("gpu-memory-unknown"), state("permission")], "speak.mic_asking", "warn"],
  ];
  for (const [name, events, text, tone] of cases) {
    await t_.test(name, () => assert.deepEqual(f.faceStatus(applied(events), t, "한국어"), { text, tone }));
  }
});

test("faceHalves", async (t_) => {
  const theirs = (n, from = 0) =>
    Array.from({ length: n }, (_, i) => ({
      caption: "그들 " + i,
      source: "they " + i,
      at: from + i * 10,
      line: { id: 100 + i },
    }));
  await t_.test("20 of the other person's lines show the last 8 in the near half", () => {
    const { near, far } = f.faceHalves({ theirs: theirs(20), mine: [] });
    assert.equal(near.length, f.FACE_SHOWN);
    assert.deepEqual(near.map((i) => i.text), Array.from({ length: 8 }, (_, i) => "그들 " + (12 + i)));
    assert.ok(near.every((i) => i.who === "other" && !i.live && i.line));
    assert.deepEqual(far.map((i) => i.text), Array.from({ length: 8 }, (_, i) => "they " + (12 + i)));
    assert.ok(far.every((i) => i.who === "own"));
  });
  await t_.test("both people's lines in order of time, then the live words", () => {
    const mine = [
      { id: 1, source: "내 말", target: "my words", untranslated: false, at: 5 },
      { id: 2, source: "또", target: "again", untranslated: false, at: 25 },
    ];
    const { near, far } = f.faceHalves({
      theirs: theirs(2),
      mine,
      theirDraft: "초안",
      theirLive: "they are",
      myDraft: "I am",
      myLive: "나는",
    });
    assert.deepEqual(near.map((i) => [i.who, i.text, !!i.live]), [
      ["other", "그들 0", false],
      ["own", "내 말", false],
      ["other", "그들 1", false],
      ["own", "또", false],
      ["own", "나는", true],
      ["other", "초안", true],
    ]);
    assert.deepEqual(far.map((i) => [i.who, i.text, !!i.live]), [
      ["own", "they 0", false],
      ["other", "my words", false],
      ["own", "they 1", false],
      ["other", "again", false],
      ["own", "they are", true],
      ["other", "I am", true],
    ]);
  });
  await t_.test("empty live words and drafts add nothing", () => {
    const { near, far } = f.faceHalves({ theirs: [], mine: [], theirDraft: "", myLive: null });
    assert.deepEqual([near, far], [[], []]);
  });
});

test("faceHtml", async (t_) => {
  await t_.test("an empty half escapes its text and language", () => {
    assert.equal(
      f.faceHtml([], { esc, lang: 'ko"><script>', empty: "<b>nothing</b>" }),
      '<p class="face-empty" lang="ko&quot;&gt;&lt;script&gt;">&lt;b&gt;nothing&lt;/b&gt;</p>',
    );
  });
  await t_.test("items with their classes, the newest other marked now, live ones speaking", () => {
    const items = [
      { who: "other", text: "<i>one</i>", at: 1, live: false, line: { id: 7 } },
      { who: "own", text: "a & b", at: 2, live: false, line: null },
      { who: "other", text: "two", at: 3, live: false, line: null },
      { who: "own", text: "heard", at: null, live: true, line: null },
    ];
    const badges = (l) => '<span class="badge">' + l.id + "</span>";
    const html = f.faceHtml(items, { esc, lang: "ko", empty: "", badges });
    assert.equal(
      html,
      '<p class="say other">&lt;i&gt;one&lt;/i&gt;<span class="badge">7</span></p>' +
        '<p class="say own">a &amp; b</p>' +
        '<p class="say other now">two</p>' +
        '<p class="say own speaking">heard<span class="mask"> …</span></p>',
    );
  });
  await t_.test("the page's masking replaces esc for the texts", () => {
    const html = f.faceHtml([{ who: "other", text: "call 010-1234", at: 1, live: false, line: null }], {
      esc,
      lang: "ko",
      empty: "",
      text: (s) => esc(s.replace(/\d/g, "•")),
    });
    assert.equal(html, '<p class="say other now">call •••-••••</p>');
  });
});

test("faceFits", async (t_) => {
  const cases = [
    [{ source: "en" }, "meeting", true],
    [null, "meeting", true],
    [{ source: "en", target: "ko" }, "meeting", true],
    [{ source: "en", target: "ja" }, "meeting", false],
    [{ source: "ko", target: "en" }, "meeting", false],
    [{ source: "en", target: "ko" }, "viewing", false],
    [{}, "viewing", false],
  ];
  for (const [pair, profile, fits] of cases) {
    await t_.test(JSON.stringify([pair, profile]), () => assert.equal(f.faceFits(pair, profile), fits));
  }
});

test("by turns", async (t_) => {
  const pair = { source: "en", target: "ko" };
  const lines = [
    { id: 1, source: "Hello", target: "안녕하세요", lang: { source: "en", target: "ko" }, at: 10 },
    { id: 2, source: "반가워요", target: "", lang: { source: "ko", target: "en" }, at: 20 },
    { id: 3, source: "Yes", target: "Yes", lang: { source: "en", target: "en" }, at: 30 },
    { id: 4, source: "네", target: "Yes", lang: { source: "ko", target: "en" }, untranslated: false, at: 40 },
    { id: 5, source: "Um", target: "음" },
  ];
  await t_.test("turnIsMine: the line runs opposite to the pair", () => {
    assert.deepEqual(lines.map((l) => f.turnIsMine(l, pair)), [false, true, false, true, false]);
    assert.equal(f.turnIsMine(lines[1], null), false);
  });
  await t_.test("turnSides", () => {
    const { theirs, mine } = f.turnSides(lines, pair);
    assert.deepEqual(theirs.map((l) => l.id), [1, 5]);
    assert.deepEqual(mine, [
      { id: 2, source: "반가워요", target: "반가워요", untranslated: true, at: 20 },
      { id: 4, source: "네", target: "Yes", untranslated: false, at: 40 },
    ]);
  });
  await t_.test("turnStatus", () => {
    const base = { mine: false, unheard: false, heat: null, near: "ko", far: "en" };
    assert.deepEqual(f.turnStatus(base, t), { text: 'room.face.turn_theirs{"language":"English"}', tone: "on" });
    assert.deepEqual(f.turnStatus({ ...base, mine: true }, t), {
      text: 'room.face.turn_mine{"language":"한국어"}',
      tone: "on",
    });
    assert.deepEqual(f.turnStatus({ ...base, mine: true, heat: { level: "" } }, t), {
      text: "captions.heat_paused",
      tone: "warn",
    });
    assert.deepEqual(f.turnStatus({ ...base, unheard: true, heat: { level: "" } }, t), {
      text: 'room.face.turn_unheard{"language":"한국어"}',
      tone: "warn",
    });
  });
});

test("selfLanguageName", async (t_) => {
  const cases = [
    ["en", "English"],
    ["ko", "한국어"],
    ["ja-JP", "日本語"],
    ["zh", "中文"],
    ["ES", "Español"],
    ["qq", "qq"],
    ["<script>", "<script>"],
    ["", ""],
  ];
  for (const [code, name] of cases) await t_.test(code || "(empty)", () => assert.equal(f.selfLanguageName(code), name));
  assert.equal(f.selfLanguageName(undefined), "");
});
