// An hour of meeting through the room window's engine handler in jsdom: about 3,000 lines and 30,000 drafts
// (with the words being heard) go through the page's `onEngine`, the page's clock moving 300 ms per event,
// against a reference page that only appends each event's text to one element. Reports the handling time per
// event of both, the ratio with its quartiles over the meeting's turns (a line with its drafts), and the heap
// after each fifth of the hour, which has to level off: the page keeps at most 500 lines.
//
//   node --expose-gc bench/pages/room_page.js
"use strict";
const path = require("node:path");
const { openRoom } = require(path.join(__dirname, "..", "..", "web", "pages", "room", "testing", "room-page.js"));
const { JSDOM } = require(path.join(__dirname, "..", "..", "web", "node_modules", "jsdom"));

const LINES = Number(process.env.TAVRO_BENCH_LINES) || 3000; // fewer for a quick look
const DRAFTS_PER_LINE = 10;
const KEEP = 500;
const STEP_MS = 300;
const GOAL_RATIO = 10; // the page may take this many times the reference's time per event

// meeting: the turns of the hour, each the partials and drafts of one sentence and then its line.
function* meeting() {
  for (let id = 1; id <= LINES; id++) {
    const speaker = 1 + (id % 3);
    const words = [];
    const turn = [];
    for (let d = 0; d < DRAFTS_PER_LINE; d++) {
      words.push("word" + d);
      const source = "Sentence " + id + " " + words.join(" ");
      turn.push({ kind: "partial", id, source, speaker });
      turn.push({ kind: "draft", id, source, target: "문장 " + id + " " + words.join(" "), masked: d % 3, speaker, lang: { source: "en", target: "ko" } });
    }
    turn.push({ kind: "line", id, source: "Sentence " + id + ".", target: "문장 " + id + ".", lang: { source: "en", target: "ko" }, speaker });
    yield turn;
  }
}

function reference() {
  const dom = new JSDOM("<!doctype html><div id=cur></div>");
  const cur = dom.window.document.getElementById("cur");
  return (e) => {
    const row = dom.window.document.createElement("div");
    row.textContent = e.target || e.source || "";
    cur.appendChild(row);
    if (cur.childNodes.length > KEEP) cur.removeChild(cur.firstChild);
  };
}

const heap = () => {
  if (global.gc) global.gc();
  return process.memoryUsage().heapUsed;
};

// timed: the nanoseconds each turn took through `handle`, `between` run untimed after each event. Each turn
// ends with a turn of the event loop, as events from the program come one task each: the page's observers
// hear of what changed only then.
async function timed(turns, handle, between, each) {
  const out = [];
  for (let k = 0; k < turns.length; k++) {
    let ns = 0n;
    for (const e of turns[k]) {
      const start = process.hrtime.bigint();
      handle(e);
      ns += process.hrtime.bigint() - start;
      between();
    }
    out.push(Number(ns));
    await new Promise((r) => setImmediate(r));
    each(k);
  }
  return out;
}

const quartiles = (list) => {
  const s = [...list].sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * (s.length - 1)))];
  return [at(0.25), at(0.5), at(0.75)];
};

async function main() {
  const p = await openRoom();
  p.send({ kind: "state", state: "listening", device: "Mic" });
  const turns = Array.from(meeting());
  const events = turns.reduce((n, turn) => n + turn.length, 0);
  const fifth = Math.floor(turns.length / 5);

  const ref = reference();
  const refTurns = await timed(turns, ref, () => {}, () => {});
  const heaps = [];
  const pageTurns = await timed(turns, (e) => p.send(e), () => p.tick(STEP_MS), (k) => {
    if ((k + 1) % fifth === 0) heaps.push(heap());
  });
  const sum = (l) => l.reduce((a, b) => a + b, 0);
  const pageNs = sum(pageTurns) / events;
  const refNs = sum(refTurns) / events;
  const ratios = pageTurns.map((ns, k) => ns / Math.max(1, refTurns[k]));
  const [q1, q2, q3] = quartiles(ratios);
  const kept = p.win.eval("captions").model.lines.length;
  const rows = p.el("flow").querySelectorAll(".row[data-line]").length;
  const mb = (b) => (b / 1048576).toFixed(1);
  const growth = heaps.length > 2 ? (heaps[heaps.length - 1] - heaps[1]) / heaps[1] : 0;
  console.log(`room page: ${events} events, ${LINES} lines, ${LINES * DRAFTS_PER_LINE} drafts`);
  console.log(`  per event: page ${(pageNs / 1000).toFixed(1)} µs, reference ${(refNs / 1000).toFixed(1)} µs, ratio ${(pageNs / refNs).toFixed(1)} (goal ≤ ${GOAL_RATIO})`);
  console.log(`  ratio over the turns: quartiles ${q1.toFixed(1)}, ${q2.toFixed(1)}, ${q3.toFixed(1)}`);
  console.log(`  heap after each fifth: ${heaps.map(mb).join(", ")} MB; growth from the second fifth ${(growth * 100).toFixed(0)}%`);
  console.log(`  lines kept: ${kept}, rows on screen: ${rows} (at most ${KEEP})`);
  p.win.close();
  const ok = kept <= KEEP && rows === kept && pageNs / refNs <= GOAL_RATIO && growth < 0.5;
  if (!ok) {
    console.log("room page: goal missed");
    process.exitCode = 1;
  }
  setImmediate(() => process.exit());
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
