// The captions window's cards: own cards closing each other, the keyword editor, the say card and the notice
// cards with a fix.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const fs = require("node:fs");
const path = require("node:path");
const { JSDOM } = require("jsdom");
const { loadPage } = require("../../testing/page.js");
const loaded = loadPage("index.html", { through: "pages/index/cards.js" });
const c = loaded.globals;

const t = (key, v) => key + (v ? " " + JSON.stringify(v) : "");
const tick = () => new Promise((resolve) => setImmediate(resolve));
const INDEX = fs.readFileSync(path.join(__dirname, "..", "..", "index.html"), "utf8");

function setup(options = {}) {
  const dom = new JSDOM(INDEX);
  const doc = dom.window.document;
  const sent = [];
  const flashed = [];
  const page = { settings: options.settings || {}, unheard: options.unheard || null };
  const invoke = (name, args) => {
    sent.push([name, args]);
    const answer = (options.answers || {})[name];
    return answer ? answer(args) : Promise.resolve(null);
  };
  const phrases = options.phrases || null;
  const cards = c.mountCards(doc, {
    t,
    invoke,
    flash: (s) => flashed.push(s),
    settings: () => page.settings,
    keywordsSaved: (words) => (page.settings = { ...page.settings, keywords: words.join(", ") }),
    unheard: () => page.unheard,
    clearUnheard: () => (page.unheard = null),
    langName: (code) => ({ ko: "Korean", en: "English" })[code] || code,
    pair: () => ({ source: "en", target: "ko" }),
    phrases: () => phrases,
    viewing: () => false,
  });
  const key = (node, key, extra = {}) => node.dispatchEvent(new dom.window.KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...extra }));
  return { dom, doc, cards, sent, flashed, page, el: (id) => doc.getElementById(id), key };
}

test("each own card closes the other three and leaves itself alone", () => {
  const { doc, el } = setup();
  for (const id of c.OWN_CARDS) {
    for (const other of c.OWN_CARDS) el(other).hidden = false;
    c.closeOtherCards(doc, id);
    assert.deepEqual(c.OWN_CARDS.filter((o) => !el(o).hidden), [id]);
  }
  for (const other of c.OWN_CARDS) el(other).hidden = true;
  el("phones").hidden = false;
  el("keywords-tool").click();
  assert.equal(el("phones").hidden, true, "opening the keyword editor closes the phones card");
  assert.equal(el("keywords").hidden, false);
  el("reply-tool").click();
  assert.deepEqual([el("keywords").hidden, el("replying").hidden], [true, false]);
  assert.equal(el("keywords-tool").classList.contains("on"), false);
  assert.equal(el("reply-tool").classList.contains("on"), true);
});

test("the keyword editor's note, done, and following the saved list again", () => {
  assert.equal(c.keywordNoteKey(["a"], []), "captions.keywords.this_meeting");
  assert.equal(c.keywordNoteKey(null, ["a"]), "captions.keywords.following");
  assert.equal(c.keywordNoteKey(null, []), "captions.keywords.none_saved");
  assert.equal(c.keywordsAfterDone(["a", "b"], ["a", "b"]), null);
  assert.deepEqual(c.keywordsAfterDone(["b", "a"], ["a", "b"]), ["b", "a"]);

  const { cards, el, key } = setup({ settings: { keywords: "budget, Mina" } });
  el("keywords-tool").click();
  assert.equal(el("keywords-in").value, "budget, Mina");
  assert.equal(el("keywords-note").textContent, "captions.keywords.following");
  el("keywords-in").value = "launch，deck";
  key(el("keywords-in"), "Enter", { isComposing: true });
  assert.equal(el("keywords").hidden, false, "Enter while composing types");
  key(el("keywords-in"), "Enter", { shiftKey: true });
  assert.equal(el("keywords").hidden, false);
  key(el("keywords-in"), "Enter");
  assert.equal(el("keywords").hidden, true);
  assert.deepEqual(cards.keywords(), ["launch", "deck"]);
  el("keywords-tool").click();
  assert.equal(el("keywords-note").textContent, "captions.keywords.this_meeting");
  el("keywords-in").value = "budget, Mina";
  el("keywords-done").click();
  assert.equal(cards.ownKeywords(), null, "the saved words again: the meeting follows them");
  el("keywords-tool").click();
  el("keywords-in").value = "x";
  key(el("keywords-in"), "Escape");
  assert.equal(el("keywords").hidden, true);
  assert.deepEqual(cards.keywords(), ["budget", "Mina"], "cancel changes nothing");
});

test("saving the keywords, and the core refusing", async () => {
  let refuse = false;
  const { cards, el, sent, flashed, page } = setup({ answers: { save_settings: () => (refuse ? Promise.reject(new Error("disk")) : Promise.resolve(null)) } });
  el("keywords-tool").click();
  assert.equal(el("keywords-note").textContent, "captions.keywords.none_saved");
  el("keywords-in").value = "alpha, beta, Alpha";
  el("keywords-save").click();
  await tick();
  assert.deepEqual(sent.pop(), ["save_settings", { patch: { keywords: "alpha, beta" } }]);
  assert.equal(page.settings.keywords, "alpha, beta");
  assert.deepEqual(flashed.pop(), "captions.keywords.saved");
  assert.equal(cards.ownKeywords(), null);
  refuse = true;
  el("keywords-tool").click();
  el("keywords-in").value = "gamma";
  el("keywords-save").click();
  await tick();
  assert.deepEqual(flashed.pop(), "captions.keywords.not_saved");
  assert.deepEqual(cards.keywords(), ["gamma"], "the list is kept for this meeting");
  assert.equal(el("keywords").hidden, true);
});

test("the say card's tabs, its reply and the phrase keys", async () => {
  const picked = [];
  let stepsBack = false;
  const phrases = { refresh: () => picked.push("refresh"), pick: (n) => picked.push(n), escape: () => stepsBack };
  let fail = false;
  const { doc, cards, el, sent, key } = setup({ phrases, answers: { reply: () => (fail ? Promise.reject(new Error("<b>no</b>")) : Promise.resolve(null)) } });
  el("reply-tool").click();
  assert.equal(el("replying").hidden, false);
  assert.deepEqual([el("phrases").hidden, el("reply-pane").hidden], [false, true]);
  doc.querySelector('#say-tabs [data-tab="reply"]').click();
  assert.deepEqual([el("phrases").hidden, el("phrase-tools").hidden, el("reply-pane").hidden], [true, true, false]);
  assert.equal(doc.activeElement, el("reply-in"));
  assert.equal(doc.querySelector('#say-tabs [data-tab="reply"]').getAttribute("aria-selected"), "true");
  el("reply-in").value = "  ";
  key(el("reply-in"), "Enter");
  assert.equal(sent.length, 0);
  el("reply-in").value = "See you <b>Friday</b>";
  key(el("reply-in"), "Enter");
  assert.deepEqual(sent.pop(), ["reply", { text: "See you <b>Friday</b>" }]);
  assert.equal(el("reply-out").textContent, 'captions.reply.working {"theirs":"English"}');
  cards.replied({ kind: "reply", source: "<i>금요일에 봐요</i>" });
  assert.equal(el("reply-out").textContent, "<i>금요일에 봐요</i>");
  assert.equal(el("reply-out").children.length, 0);
  fail = true;
  key(el("reply-in"), "Enter");
  await tick();
  assert.equal(el("reply-out").textContent, 'captions.reply.failed {"error":"<b>no</b>"}');
  el("reply-tool").click();
  assert.equal(el("replying").hidden, true);
  el("reply-tool").click();
  assert.equal(cards.sayTab(), "reply", "the card opens on the last tab");
  el("reply-tool").click();

  key(doc.body, "3");
  assert.equal(el("replying").hidden, false);
  assert.equal(cards.sayTab(), "phrases");
  assert.equal(picked.at(-1), 3);
  stepsBack = true;
  key(doc.body, "Escape");
  assert.equal(el("replying").hidden, false, "the phrases step back first");
  stepsBack = false;
  key(doc.body, "Escape");
  assert.equal(el("replying").hidden, true);
});

test("the notice cards' fixes", async () => {
  const { el, sent, flashed } = setup({ answers: { save_settings: () => Promise.reject(new Error("busy")), open_setup_models: () => Promise.reject("gone") } });
  el("cpu-slow").hidden = false;
  el("cpu-slow-fix").click();
  await tick();
  assert.equal(el("cpu-slow").hidden, true);
  assert.deepEqual(sent.shift(), ["save_settings", { patch: { accelerator: "auto" } }]);
  assert.equal(flashed.shift(), 'captions.cpu_slow.failed {"error":"busy"}');
  el("cpu-build").hidden = false;
  el("cpu-build-fix").click();
  await tick();
  assert.equal(el("cpu-build").hidden, true);
  assert.deepEqual(sent.shift(), ["open_setup_models", undefined]);
  assert.equal(flashed.shift(), 'captions.cpu_build.failed {"error":"gone"}');
  el("cpu-slow").hidden = false;
  el("cpu-slow-dismiss").click();
  assert.equal(el("cpu-slow").hidden, true);
  assert.equal(sent.length, 0);
});

test("the unheard card names the language and offers the download only where it helps", async () => {
  const known = { "captions.reverse_unheard.not-installed": 1, "captions.reverse_unheard.on-cpu": 1, "captions.reverse_unheard.on-cpu_mac": 1, "captions.reverse_unheard.failed": 1 };
  const tk = (key, v) => (key in known || !key.startsWith("captions.reverse_unheard.") ? t(key, v) : key);
  const name = (code) => ({ ko: "Korean" })[code] || code;
  assert.deepEqual(c.unheardTexts({ reason: "not-installed", language: "ko" }, tk, name, false), {
    title: 'captions.reverse_unheard_title {"language":"Korean"}',
    body: 'captions.reverse_unheard.not-installed {"language":"Korean"}',
    fix: true,
  });
  assert.equal(c.unheardTexts({ reason: "on-cpu", language: "ko" }, tk, name, true).body, 'captions.reverse_unheard.on-cpu_mac {"language":"Korean"}');
  assert.equal(c.unheardTexts({ reason: "on-cpu", language: "ko" }, tk, name, true).fix, false);
  assert.equal(c.unheardTexts({ reason: "<b>odd</b>", language: "ko" }, tk, name, false).body, 'captions.reverse_unheard.failed {"language":"Korean"}');

  const { cards, el, sent, page } = setup({ unheard: { reason: "no-cpu-files", language: "ko" } });
  cards.drawUnheard();
  assert.equal(el("unheard").hidden, false);
  assert.equal(el("unheard-fix").hidden, false);
  el("unheard-fix").click();
  assert.equal(page.unheard, null);
  assert.equal(el("unheard").hidden, true);
  assert.deepEqual(sent.pop(), ["open_setup_models", undefined]);
  page.unheard = { reason: "no-room", language: "ko" };
  cards.drawUnheard();
  assert.equal(el("unheard-fix").hidden, true);
  el("unheard-dismiss").click();
  assert.deepEqual([page.unheard, el("unheard").hidden], [null, true]);
});
