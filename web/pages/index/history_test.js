// The captions window's history in jsdom: rows, trimming, times on a manual clock, the stronger model's
// button and its answers, the recall summary, and hostile text.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { JSDOM } = require("jsdom");
const { loadPage } = require("../../testing/page.js");
const loaded = loadPage("index.html", { through: "pages/index/history.js" });
const { HISTORY_KEEP, historyTime, historyAnswerKey, retranslateWhy, mountHistory } = loaded.globals;

const esc = (s) => String(s == null ? "" : s).replace(/[&<>"']/g, (c) => "&#" + c.charCodeAt(0) + ";");

function fixture(more = {}) {
  const dom = new JSDOM(`<main id="panel"><button id="history"></button><section id="hist" class="hist" hidden><div id="summary" class="summary" hidden></div></section></main>`);
  const doc = dom.window.document;
  const clock = { t: 100000, timers: new Map(), next: 1 };
  const got = { invoked: [], flashed: [], follow: [], jump: [], tabs: 0 };
  const lines = [];
  const topics = [];
  const api = {
    t: (key, vars) => (vars ? key + JSON.stringify(vars) : key),
    esc,
    mask: (text) => text, // no personal details hidden
    html: (html) => html,
    locale: () => "en",
    invoke: (name, args) => {
      got.invoked.push([name, args]);
      return Promise.resolve(null);
    },
    flash: (text) => got.flashed.push(text),
    heardHidden: (line) => line.target === line.source,
    kept: (id) => lines.find((l) => l.id === id) || null,
    keptLines: () => lines,
    topics: () => topics,
    chipOf: (line) => (line.speaker ? { n: line.speaker, name: "Speaker " + line.speaker, colour: "#e11" } : null),
    captionsTab: () => (got.tabs += 1),
    follow: { added: () => got.follow.push("added"), stick: () => got.follow.push("stick"), stop: () => got.follow.push("stop"), follow: () => got.follow.push("follow") },
    jump: { start: () => got.jump.push("start"), end: () => got.jump.push("end") },
    ...more,
  };
  const h = mountHistory(doc, api, {
    now: () => clock.t,
    setInterval: (fn, ms) => (clock.timers.set(clock.next, { fn, ms }), clock.next++),
    clearInterval: (id) => clock.timers.delete(id),
  });
  const add = (id, extra = {}) => {
    const line = { id, at: clock.t, source: "heard " + id, target: "said " + id, lang: { source: "en", target: "ko" }, ...extra };
    lines.push(line);
    h.addHistory(line);
    return line;
  };
  const tick = () => [...clock.timers.values()].forEach((x) => x.fn());
  return { dom, doc, h, clock, got, lines, topics, add, tick, hist: doc.getElementById("hist"), row: (id) => doc.getElementById("l" + id) };
}

test("a line the caption area's bubble shows is not listed again under it; its row comes back once the bubble moves on", async () => {
  const f = fixture();
  f.doc.getElementById("panel").insertAdjacentHTML("beforeend", '<section class="body"><div id="cur" class="cur"></div></section>');
  // The observer is set up at mount: mount again over the page with its caption area.
  const { mountHistory: mount } = loaded.globals;
  const h = mount(f.doc, { t: (k) => k, esc, mask: (text) => text, html: (html) => html, keptLines: () => [], topics: () => [] }, { now: () => 0, setInterval: () => 0, clearInterval: () => {} });
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
  for (const id of [1, 2]) h.addHistory({ id, at: 0, source: "heard " + id, target: "said " + id });
  const below = () => [...f.hist.querySelectorAll(".r")].map((r) => r.id + (r.classList.contains("below") ? ":below" : ""));
  f.doc.getElementById("cur").innerHTML = '<div class="row bubble now" data-id="2"></div>';
  await settle();
  assert.deepEqual(below(), ["l1", "l2:below"]);
  h.addHistory({ id: 3, at: 0, source: "heard 3", target: "said 3" });
  f.doc.getElementById("cur").innerHTML = '<div class="row bubble now" data-id="3"></div>';
  await settle();
  assert.deepEqual(below(), ["l1", "l2", "l3:below"]);
  // A line that reaches the history while the bubble already shows it is listed aside at once; a bubble row of a
  // line the history does not hold marks nothing.
  f.doc.getElementById("cur").innerHTML = '<div class="row bubble now" data-id="4"></div><div class="row" data-id="9"></div>';
  await settle();
  h.addHistory({ id: 4, at: 0, source: "heard 4", target: "said 4" });
  assert.deepEqual(below(), ["l1", "l2", "l3", "l4:below"]);
});

test("the time since a line came, in two languages", () => {
  const t = (k) => k;
  const cases = [
    [0, "en", "time.just_now"],
    [4999, "en", "time.just_now"],
    [7000, "en", "5 sec. ago"],
    [59000, "en", "55 sec. ago"],
    [61000, "en", "1 min. ago"],
    [2 * 3600 * 1000 + 5, "en", "2 hr. ago"],
    [61000, "ko", "1분 전"],
    [7000, "ko", "5초 전"],
  ];
  for (const [ms, lang, want] of cases) assert.equal(historyTime(ms, t, lang), want, ms + " " + lang);
});

test("the flash for each retranslation answer", () => {
  const cases = [
    [undefined, false, "captions.retranslate.done"],
    ["no-stronger-model", false, "captions.retranslate.no-stronger-model"],
    ["same", false, "captions.retranslate.same"],
    ["whatever", false, "captions.retranslate.failed"],
    [undefined, true, "room.live.fix_done"],
    ["same", true, "room.live.fix_same"],
    ["whatever", true, "captions.retranslate.failed"],
  ];
  for (const [why, fix, want] of cases) assert.equal(historyAnswerKey(why, fix), want, String(why) + fix);
  assert.equal(retranslateWhy("same"), "same");
  assert.equal(retranslateWhy("<b>odd</b>"), "failed", "an answer the page does not know reads as a failure");
});

test("a row holds the caption, the words heard, the star, the time and the button; hostile text stays text", () => {
  const x = fixture();
  x.add(1, { source: "<img src=x onerror=alert(1)>", target: "<b>hi</b>", speaker: 2 });
  const row = x.row(1);
  assert.ok(row);
  assert.equal(row.querySelector("img"), null);
  assert.equal(row.querySelector(".txt b"), null);
  assert.match(row.querySelector(".txt").textContent, /<b>hi<\/b>/);
  assert.equal(row.querySelector(".en").textContent, "<img src=x onerror=alert(1)>");
  assert.equal(row.querySelector(".star").dataset.star, "1");
  assert.equal(row.querySelector(".chip").dataset.s, "2");
  assert.equal(row.querySelector(".again").dataset.line, "1");
  assert.equal(row.querySelector(".time").dataset.at, String(x.clock.t));
  assert.deepEqual(x.got.follow, ["added"]);
});

test("a line whose caption says what was heard shows it once, also after a redraw; a translation drops orig", () => {
  const x = fixture();
  const line = x.add(1, { source: "hello", target: "" });
  assert.equal(x.row(1).querySelector(".txt").classList.contains("orig"), true);
  line.target = "hello";
  x.h.redrawRow(line);
  assert.equal(x.row(1).querySelector(".en").hidden, true);
  assert.equal(x.row(1).querySelector(".txt").classList.contains("orig"), false);
  assert.ok(x.row(1).querySelector(".txt > .time"), "the time element stays");
});

test("past the limit the oldest rows go and the summary stays; the recall still works", () => {
  const x = fixture();
  for (let i = 0; i <= HISTORY_KEEP; i++) x.add(i);
  assert.equal(x.row(0), null);
  assert.ok(x.row(1));
  assert.equal(x.hist.querySelectorAll(".r").length, HISTORY_KEEP);
  assert.ok(x.doc.getElementById("summary"));
  x.h.recall();
  assert.deepEqual(x.got.invoked.at(-1), ["recall", { seconds: 30 }]);
  assert.equal(x.doc.getElementById("summary").nextElementSibling, x.row(1), "above the first recent row held");
});

test("the recall with no line in the last 30 s says so and asks nothing", () => {
  const x = fixture();
  x.add(1);
  x.clock.t += 31000;
  x.h.recall();
  const summary = x.doc.getElementById("summary");
  assert.equal(summary.hidden, false);
  assert.equal(summary.textContent, "captions.recall.none");
  assert.equal(x.got.invoked.length, 0);
});

test("the recall's answer: a summary, or a withheld one kept only in its data attribute", () => {
  const x = fixture();
  x.add(1);
  x.h.recall();
  const summary = x.doc.getElementById("summary");
  x.h.recallAnswer({ kind: "recall", first_line: 1, summary: "<script>x</script> They agreed." });
  assert.equal(summary.querySelector("script"), null);
  assert.match(summary.textContent, /captions\.recall\.title <script>x<\/script> They agreed\. captions\.recall\.note/);
  x.h.recallAnswer({ kind: "recall", first_line: 1, summary: "A secret guess", withheld: true, unsupported: ["budget", "<i>x</i>"] });
  assert.equal(summary.dataset.withheld, "A secret guess");
  assert.doesNotMatch(summary.textContent, /secret/);
  assert.match(summary.textContent, /captions\.recall\.not_said budget, <i>x<\/i>/);
  assert.equal(summary.querySelector("i"), null);
  x.h.recallAnswer({ kind: "recall", first_line: null, summary: "late" });
  assert.doesNotMatch(summary.textContent, /late/, "no first line: nothing changes");
  x.h.recallAnswer({ kind: "recall", first_line: 1, error: "busy" });
  assert.equal(summary.textContent, 'captions.recall.failed{"error":"busy"}');
  assert.equal(summary.dataset.withheld, undefined);
});

test("the times refresh once a second only while open", () => {
  const x = fixture();
  x.add(1);
  const time = () => x.row(1).querySelector(".time").textContent;
  assert.equal(x.clock.timers.size, 0);
  x.doc.getElementById("history").click();
  assert.equal(x.hist.hidden, false);
  assert.equal(time(), "time.just_now");
  assert.equal(x.clock.timers.size, 1);
  assert.equal([...x.clock.timers.values()][0].ms, 1000);
  x.clock.t += 61000;
  x.tick();
  assert.equal(time(), "1 min. ago");
  x.doc.getElementById("history").click();
  assert.equal(x.clock.timers.size, 0, "closed: no ticking");
  assert.deepEqual(x.got.jump, ["end", "end"]);
});

test("the stronger model's button, its answers and its row's highlight", async () => {
  const x = fixture();
  x.add(3);
  const again = x.row(3).querySelector(".again");
  again.click();
  assert.equal(again.disabled, true);
  assert.equal(x.row(3).classList.contains("busy"), true);
  await Promise.resolve();
  await Promise.resolve();
  assert.deepEqual(x.got.invoked.at(-1), ["retranslate", { id: 3 }]);
  assert.equal(x.got.flashed.at(-1), "captions.retranslate.working");
  x.h.retranslated(3);
  assert.equal(again.disabled, false);
  assert.equal(x.row(3).classList.contains("busy"), false);
  assert.equal(x.row(3).classList.contains("hl"), true, "re-highlighted");
  assert.equal(x.got.flashed.at(-1), "captions.retranslate.done");
  x.h.retranslated(3, "odd");
  assert.equal(x.got.flashed.at(-1), "captions.retranslate.failed");
  const before = x.hist.innerHTML;
  x.h.retranslated(77, "same");
  assert.equal(x.hist.innerHTML, before, "an id the page no longer holds changes nothing");
});

test("opening at lines chooses the captions tab, stops following, starts the jump-back and highlights", () => {
  const x = fixture();
  x.add(1);
  x.add(2);
  x.topics.push({ line: 2, title: "<b>Budget</b>" });
  x.h.placeTopics();
  assert.equal(x.row(2).previousElementSibling.className, "topic");
  assert.equal(x.row(2).previousElementSibling.textContent, "<b>Budget</b>");
  assert.equal(x.h.openHistoryAt([99]), false, "a trimmed or unknown line opens nothing");
  assert.equal(x.doc.getElementById("panel").classList.contains("open"), false);
  assert.equal(x.h.openHistoryAt([2]), true);
  assert.equal(x.got.tabs, 1);
  assert.equal(x.doc.getElementById("panel").classList.contains("open"), true);
  assert.ok(x.got.follow.includes("stop"));
  assert.deepEqual(x.got.jump, ["start"]);
  assert.equal(x.row(2).classList.contains("hl"), true);
});

test("a name called tags its row once", () => {
  const x = fixture();
  x.add(5, { called: "addressed" });
  assert.equal(x.row(5).classList.contains("called"), true);
  assert.equal(x.row(5).querySelectorAll(".tag.called").length, 1);
  x.h.redrawRow(x.lines[0]);
  assert.equal(x.row(5).querySelectorAll(".tag.called").length, 1);
});

test("with a personal view, a row's caption and words heard show each detail as its element", () => {
  const { personalView } = loadPage("index.html", { through: "captions/personal.js" }).globals;
  const view = personalView((key) => key, esc);
  view.on = true;
  const f = fixture({ mask: view.hide, html: view.html });
  f.add(0, { source: "call 010-1234-5678", target: "전화 010-1234-5678 주세요" });
  const row = f.row(0);
  assert.equal(row.querySelectorAll('.pii[data-pii="0"]').length, 2, row.innerHTML);
  assert.ok(!/1234|[\uE000\uE001]/.test(row.innerHTML), row.innerHTML);
});
