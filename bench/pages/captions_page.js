// An hour of meeting through the captions window's dispatcher in jsdom: about 3,000 lines and 30,000 drafts
// (with their words heard) go through the page's `onEngine`, against a reference page that only appends each
// event's text to one element. Reports the handling time per event of both, the ratio, and the heap after each
// fifth of the hour, which has to stay level from the first fifth on: the page keeps at most 500 lines.
// Each event is handed over as the bridge hands it, a task of its own: the page's observers are called between
// two events, at the checkpoint that ends a task (handed over in one synchronous loop, the observers' records of
// every change, and the removed rows they hold, piled up until the loop ended: a heap of 1.1 GB). The page's
// timers and animation frames, which run at most once a frame, are left out of both sides.
// Both sides are timed by the CPU time of node's main thread, with the garbage collector on that thread too
// (--single-threaded-gc): the work runs on that thread alone, as for the C++ benchmarks that take turns by
// Clock::Thread. The wall clock counted the time the thread waited for a CPU, so the ratio followed the
// machine's load, and a collector working on helper threads left out of the page's time what it collected
// whenever a helper got a CPU.
//
//   node --expose-gc --single-threaded-gc bench/pages/captions_page.js
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const { openPage } = require(path.join(__dirname, "..", "..", "web", "pages", "index", "testing", "captions-page.js"));
const { JSDOM } = require(path.join(__dirname, "..", "..", "web", "node_modules", "jsdom"));

const LINES = 3000;
const DRAFTS_PER_LINE = 10;
const KEEP = 500;
const GOAL_RATIO = 5; // the page may take this many times the reference's time per event
const GOAL_GROWTH = 0.1; // the heap may grow this much from the first fifth to the last

function* meeting() {
  for (let id = 1; id <= LINES; id++) {
    const speaker = 1 + (id % 3);
    const words = [];
    for (let d = 0; d < DRAFTS_PER_LINE; d++) {
      words.push("word" + d);
      const source = "Sentence " + id + " " + words.join(" ");
      yield { kind: "partial", id, source, speaker };
      yield { kind: "draft", id, source, target: "문장 " + id + " " + words.join(" "), masked: d % 3, speaker };
    }
    yield { kind: "line", id, source: "Sentence " + id + ".", target: "문장 " + id + ".", lang: { source: "en", target: "ko" }, speaker };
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

// threadNs: the CPU time this thread has run, in ns (the kernel's scheduler statistics; the wall clock where
// the kernel keeps none).
const threadNs = (() => {
  const read = () => Number(fs.readFileSync("/proc/thread-self/schedstat", "latin1").split(" ")[0]);
  try {
    if (Number.isFinite(read())) return read;
  } catch (e) {}
  console.log("captions page: no scheduler statistics; timed by the wall clock");
  return () => Number(process.hrtime.bigint());
})();

const heap = () => {
  if (global.gc) global.gc();
  return process.memoryUsage().heapUsed;
};

async function main() {
  const { win, send } = await openPage();
  send({ kind: "state", state: "listening", device: "Mic" });
  const events = Array.from(meeting());
  const fifth = Math.floor(events.length / 5);

  // nextTask: the end of this task, where the observers are called; its own time is taken off both sides.
  const nextTask = () => Promise.resolve();
  let start = threadNs();
  for (let i = 0; i < events.length; i++) await nextTask();
  const taskNs = (threadNs() - start) / events.length;

  const ref = reference();
  start = threadNs();
  for (const e of events) {
    ref(e);
    await nextTask();
  }
  const refNs = (threadNs() - start) / events.length - taskNs;

  const heaps = [];
  let heapNs = 0;
  start = threadNs();
  for (let i = 0; i < events.length; i++) {
    send(events[i]);
    await nextTask();
    if ((i + 1) % fifth === 0) {
      const measuring = threadNs();
      heaps.push(heap());
      heapNs += threadNs() - measuring;
    }
  }
  const pageNs = (threadNs() - start - heapNs) / events.length - taskNs;
  const kept = win.tavroCaptions.linesKept();
  const mb = (b) => (b / 1048576).toFixed(1);
  const growth = heaps.length > 1 ? (heaps[heaps.length - 1] - heaps[0]) / heaps[0] : 0;
  console.log(`captions page: ${events.length} events, ${LINES} lines, ${LINES * DRAFTS_PER_LINE} drafts`);
  console.log(`  per event, the thread's CPU time: page ${(pageNs / 1000).toFixed(1)} µs, reference ${(refNs / 1000).toFixed(1)} µs, ratio ${(pageNs / refNs).toFixed(1)} (goal ≤ ${GOAL_RATIO})`);
  console.log(`  heap after each fifth: ${heaps.map(mb).join(", ")} MB; growth from the first fifth ${(growth * 100).toFixed(0)}% (goal < ${GOAL_GROWTH * 100}%)`);
  console.log(`  lines kept: ${kept} (at most ${KEEP})`);
  win.close();
  const ok = kept <= KEEP && pageNs / refNs <= GOAL_RATIO && growth < GOAL_GROWTH;
  if (!ok) {
    console.log("captions page: goal missed");
    process.exitCode = 1;
  }
  setImmediate(() => process.exit());
}

if (!global.gc || !process.execArgv.includes("--single-threaded-gc")) {
  console.error("captions page: run as node --expose-gc --single-threaded-gc bench/pages/captions_page.js");
  process.exit(2);
}
main().catch((e) => {
  console.error(e);
  process.exit(1);
});
