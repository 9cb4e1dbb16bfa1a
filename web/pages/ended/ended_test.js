// The end-of-meeting card in jsdom over a fake core: the three reasons for no notes, the time line, the ask hint
// and its plural, the closed line, answers whose chips show the quoted captions, masking without reveal, the
// tools and the More menu, and a new card that resets the question box.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { loadPage, fakeBridge, settle, assetFetch } = require("../../testing/page.js");

const loaded = loadPage("ended.html", { through: "pages/ended/ended.js", root: ' data-page="test"' });
const { endedCardHtml, endedTimeLine, endedQuotesHtml } = loaded.globals;
const EN = require("../../i18n/en.json");
const t = (key, vars) => loaded.globals.i18nTranslate(EN, "en", key, vars, false);
const esc = loaded.globals.esc;

const START = Date.UTC(2026, 11, 31, 9, 5);
const EMPTY = { summary: null, topics: [], decisions: [], actions: [] };
const MARK = { id: 2, at: START + 60000, label: "Date", source: "We move to May.", target: "We move to May.", speaker: 1 };
const card = (extra = {}) => ({
  started: START, ended: START + 45 * 60000, saved: false, notes: EMPTY, no_notes: "late", marks: [MARK], translation: null,
  made: { app: "Tavro 1.0", server: false }, pair: { source: "en", target: "ko" }, lines: 3, ask: true, ask_minutes: 5, ...extra,
});

test("a card without notes names its reason under the marks; one with notes shows them", () => {
  const text = (html) => {
    const box = loaded.window.document.createElement("div");
    box.innerHTML = html;
    return box.textContent;
  };
  const reasons = [
    ["off", "Live notes were off for this meeting, so this card has none."],
    ["late", "The notes were not ready in time, so this card has none."],
    ["little", "Too little was said for notes."],
  ];
  for (const [reason, sentence] of reasons) {
    const shown = text(endedCardHtml(card({ no_notes: reason }), { t, esc, lang: "en" }));
    assert.ok(shown.includes(sentence), reason);
    assert.ok(shown.indexOf("Marked moments") < shown.indexOf(sentence), "the marks come first");
  }
  const notes = { summary: { text: "We <b>ship</b> in May." }, topics: [], decisions: [{ text: "Ship" }], actions: [] };
  const withNotes = endedCardHtml(card({ notes, no_notes: null, saved: true }), { t, esc, lang: "en" });
  assert.ok(text(withNotes).includes("We <b>ship</b> in May."), "what was said stays text");
  assert.ok(!withNotes.includes("<b>ship"));
  assert.ok(text(withNotes).includes("These notes are saved on this computer. Saved meetings"));
  assert.ok(!reasons.some(([, s]) => text(withNotes).includes(s)));
  assert.equal(text(endedCardHtml(null, { t, esc, lang: "en" })), "These notes were closed.");
});

test("the time line: the start's date and time, an en dash, the end's time", () => {
  const line = endedTimeLine(card(), "en");
  assert.match(line, /^[A-Z][a-z]{2} \d{1,2}, 2026, \d\d:\d\d( [AP]M)? – \d\d:\d\d( [AP]M)?$/);
  assert.equal(endedTimeLine({ started: "x" }, "en"), "");
  assert.ok(endedTimeLine(card(), "ko").includes("2026"));
});

test("quoted captions show their speaker, the caption and what was said when it differs", () => {
  const html = endedQuotesHtml([{ id: 1, speaker: 2, source: "안녕 <i>", target: "Hello <i>" }, { id: 2, speaker: null, source: "Same", target: "Same" }], { t, esc });
  assert.ok(html.includes("Speaker 2") && html.includes("Hello &lt;i&gt;") && html.includes("안녕 &lt;i&gt;"));
  assert.equal((html.match(/ended-quote-said/g) || []).length, 1);
  assert.equal(endedQuotesHtml([], { t, esc }), "");
});

// openEnded: the window over a fake core whose stored card is `stored` (a function may change it).
async function openEnded({ stored = card(), settings = { ui_language: "en" }, answers = {} } = {}) {
  let now = stored;
  const bridge = fakeBridge({
    get_settings: () => ({ settings, ui_pack: "en" }),
    ended_card: () => now,
    ended_ask: null,
    saved_notes_copy: null,
    saved_notes_export: null,
    saved_notes_print: null,
    open_window: null,
    "dialog.save": "/tmp/out/card.md",
    ...answers,
  });
  const page = loadPage("ended.html", { bridge, root: ' data-page="test"', prepare: (w) => (w.fetch = assetFetch) });
  await settle();
  const api = await page.window.eval("mountEndedCard")({ invoke: bridge.invoke, listen: bridge.listen, files: bridge.dialog });
  await settle();
  const doc = page.window.document;
  return {
    bridge, api, doc, page,
    store: (next) => (now = next),
    calls: (name) => bridge.sent.filter(([n]) => n === name).map(([, a]) => a),
    shown: (id) => !doc.getElementById(id).hidden,
    text: (id) => doc.getElementById(id).textContent,
    ask: async (question) => {
      api.ask.ask(question);
      await settle();
      return bridge.sent.filter(([n]) => n === "ended_ask").map(([, a]) => a).pop();
    },
  };
}

test("the hint counts the minutes in their plural form; a card that never took questions shows no box", async () => {
  const s = await openEnded();
  assert.equal(s.doc.title, "Meeting ended");
  assert.equal(s.shown("ask-part") && s.shown("ask"), true);
  assert.equal(s.text("ask-line"), "You can ask about this meeting while this window is open. After 5 minutes without a question, Tavro frees the memory it uses.");
  assert.equal(s.shown("unsaved"), true, "an unsaved card says it goes");
  assert.equal(s.doc.getElementById("unsaved").title, EN.ended.not_kept);

  const one = await openEnded({ stored: card({ ask_minutes: 1, saved: true }) });
  assert.equal(one.text("ask-line"), "You can ask about this meeting while this window is open. After 1 minute without a question, Tavro frees the memory it uses.");
  assert.equal(one.shown("unsaved"), false);

  const never = await openEnded({ stored: card({ ask: false }) });
  assert.equal(never.shown("ask-part"), false);
});

test("an answer's chips show the captions it quoted; closing questions drops them and says why", async () => {
  const s = await openEnded();
  const sent = await s.ask("  who moves it? ");
  assert.equal(sent.question, "who moves it?");
  s.bridge.fire("engine", { kind: "answer", id: sent.id + 1, outcome: "found", text: "not mine", lines: [], quotes: [] });
  await settle();
  assert.ok(!s.text("ask").includes("not mine"), "another window's answer is not shown");
  s.bridge.fire("engine", {
    kind: "answer", id: sent.id, outcome: "found", text: "Mina moves it to May.", lines: [7],
    quotes: [{ id: 7, speaker: 2, source: "5월로 옮깁니다", target: "We move it to May" }],
  });
  await settle();
  assert.ok(s.text("ask").includes("Mina moves it to May."));
  assert.equal(s.shown("quotes"), false, "the quotes wait for their chip");
  s.doc.querySelector(".ask-src").click();
  await settle();
  assert.equal(s.shown("quotes"), true);
  assert.ok(s.text("quotes").includes("Speaker 2") && s.text("quotes").includes("We move it to May") && s.text("quotes").includes("5월로 옮깁니다"));

  s.bridge.fire("ended-ask", { open: false });
  await settle();
  assert.equal(s.shown("ask"), false);
  assert.equal(s.shown("quotes"), false);
  assert.ok(!s.text("ask-part").includes("Mina"));
  assert.equal(s.text("ask-line"), "Questions are closed: Tavro freed the memory this meeting used. The notes stay here.");
});

test("a closed answer closes the box's line too", async () => {
  const s = await openEnded();
  const sent = await s.ask("what now?");
  s.bridge.fire("engine", { kind: "answer", id: sent.id, question: "what now?", outcome: "closed" });
  await settle();
  assert.equal(s.text("ask-line"), EN.ended.ask_closed);
});

test("with masking on, answers and quotes show details as dots and no way to reveal them", async () => {
  const s = await openEnded({ settings: { ui_language: "en", mask_personal: true } });
  const sent = await s.ask("mail?");
  s.bridge.fire("engine", {
    kind: "answer", id: sent.id, outcome: "found", text: "Write to kim@example.com", lines: [1],
    quotes: [{ id: 1, speaker: 1, source: "kim@example.com", target: "kim@example.com" }],
  });
  await settle();
  s.doc.querySelector(".ask-src").click();
  await settle();
  const all = s.text("ask-part");
  assert.ok(!all.includes("kim@example.com") && all.includes("\u2022\u2022\u2022\u2022"));
  assert.equal(s.doc.querySelector(".pii"), null, "nothing to click open");
});

test("Save writes the Markdown where the dialog says; the More menu copies, prints and closes", async () => {
  const s = await openEnded({ stored: card({ saved: true }) });
  s.doc.getElementById("save").click();
  await settle();
  const [exported] = s.calls("saved_notes_export");
  assert.equal(exported.path, "/tmp/out/card.md");
  assert.match(exported.text, /^---\ngenerator: "Tavro 1\.0"/);
  assert.ok(exported.text.includes("## Marked moments") && exported.text.includes("We move to May."));
  assert.equal(s.calls("dialog.save")[0].defaultPath, loaded.globals.meetingFileName(START));

  const more = s.doc.getElementById("more");
  more.click();
  assert.equal(s.shown("more-menu"), true);
  s.doc.body.click();
  assert.equal(s.shown("more-menu"), false, "a click elsewhere closes it");
  more.click();
  s.doc.dispatchEvent(new s.page.window.KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
  assert.equal(s.shown("more-menu"), false, "Escape closes it");
  assert.equal(s.doc.activeElement, more, "the focus is back on its button");
  more.click();
  s.doc.querySelector('[data-more="copy"]').click();
  await settle();
  assert.equal(s.shown("more-menu"), false);
  assert.equal(s.calls("saved_notes_copy")[0].text, exported.text.replace(/exported: .*\n/, s.calls("saved_notes_copy")[0].text.match(/exported: .*\n/)[0]));
  more.click();
  s.doc.querySelector('[data-more="print"]').click();
  await settle();
  assert.equal(s.calls("saved_notes_print").length, 1);

  s.doc.querySelector('[data-ended="library"]').click();
  await settle();
  assert.deepEqual(s.calls("open_window"), [{ label: "saved", page: "tavro-notes-" + START }]);
});

test("a new card replaces the old one and resets the question box; no card says the notes were closed", async () => {
  const s = await openEnded();
  const sent = await s.ask("first meeting?");
  s.bridge.fire("engine", { kind: "answer", id: sent.id, outcome: "not-said" });
  await settle();
  assert.ok(s.text("ask").includes("first meeting?"));
  s.store(card({ started: START + 7200000, ended: START + 9000000, no_notes: "off", marks: [] }));
  s.bridge.fire("ended-card", null);
  await settle();
  assert.ok(!s.text("ask").includes("first meeting?"));
  assert.ok(s.text("card").includes(EN.ended.no_notes_off));
  s.store(null);
  s.bridge.fire("ended-card", null);
  await settle();
  assert.equal(s.text("card"), "These notes were closed.");
  assert.equal(s.shown("tools"), false);
  assert.equal(s.shown("ask-part"), false);
});
