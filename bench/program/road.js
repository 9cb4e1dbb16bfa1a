// The whole road's costs in the real tavro-tiny (the road test's set-up: the tiny store over HTTPS, a private
// PulseAudio daemon, the first-run install, an online meeting):
//
// - idle listening: the program listening to silence for 30 s; its CPU time (all its threads, from /proc)
//   against the wall time, as a share of one core (goal: under 3 %), less the threads of Mesa's software
//   renderer, which this desktop without a GPU draws the windows with (shown apart); its busiest threads, its
//   web engine's processes and llama-server beside it, for information;
// - the road's own overhead: for each of three spoken lines, the time from the end of its speech to the line on
//   the page, split as the engine's "timing" tells it into the end-of-speech wait, recognition (to the session
//   loop's hand-over), the wait for the worker, translation and publishing, and the rest: the host, the bridge
//   and the page, from the host's trace record of the line to the page's listener (goal: under 30 ms).
//
// Each figure is printed with its goal and whether this run met it, as the other benchmarks do.
//
//   tavro_x_session node bench/program/road.js     (tools/run-bench runs it through tavro_bench_road)
"use strict";
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const harness = require("../../tests/pages/harness");
const modelStore = require("../../tests/pages/store");
const pulse = require("../../tests/program/pulse");
const road = require("../../tests/program/road");

const IDLE_S = 30;
const IDLE_GOAL = 3; // % of one core
const REST_GOAL_MS = 30;
const SENTENCES = ["Good morning everyone, thank you for coming.", "Let us look at the numbers for this year.", "We will meet again next week."];
const TICKS = Number(require("node:child_process").execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim()) || 100;

// cpuSeconds: the user and system time of `pid` (all its threads) so far.
function cpuSeconds(pid) {
  try {
    const stat = fs.readFileSync("/proc/" + pid + "/stat", "utf8");
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    return (Number(fields[11]) + Number(fields[12])) / TICKS;
  } catch (e) {
    return 0;
  }
}

// threadSeconds: the CPU time so far of each thread of `pid`, by "name (tid)".
function threadSeconds(pid) {
  const out = new Map();
  let tasks = [];
  try {
    tasks = fs.readdirSync("/proc/" + pid + "/task");
  } catch (e) {
    return out;
  }
  for (const tid of tasks) {
    try {
      const name = fs.readFileSync("/proc/" + pid + "/task/" + tid + "/comm", "utf8").trim();
      out.set(name + " (" + tid + ")", cpuSeconds(pid + "/task/" + tid));
    } catch (e) {
      // ended meanwhile
    }
  }
  return out;
}

// traceLines: the trace's "line" records by line id, each with the wall time in ms the host wrote it at.
function traceLines(file) {
  const out = new Map();
  for (const text of fs.readFileSync(file, "utf8").split("\n")) {
    const space = text.indexOf(" ");
    if (space < 0) continue;
    const record = JSON.parse(text.slice(space + 1));
    if (record.kind === "line" && !out.has(record.id)) out.set(record.id, Number(text.slice(0, space)));
  }
  return out;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

async function main() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "tavro-bench-road-"));
  const trace = path.join(folder, "trace.log");
  const keys = modelStore.certificates();
  const store = await modelStore.serve(keys, process.env.TAVRO_TINY_STORE, 0).ready;
  const daemon = await pulse.start();
  const run = await road.start({ name: "bench-road", keys, store, daemon, env: { TAVRO_TRACE: trace } });
  try {
    await road.installFirstRun(run, store);
    const { page, seen } = await road.startMeeting(run);

    // Idle: a moment for the start's own work to settle, then 30 s of silence.
    await harness.sleep(5000);
    const family = road.processesOf(run);
    const before = family.map((p) => cpuSeconds(p.pid));
    const threadsBefore = threadSeconds(run.child.pid);
    const started = process.hrtime.bigint();
    await harness.sleep(IDLE_S * 1000);
    const wall = Number(process.hrtime.bigint() - started) / 1e9;
    const used = family.map((p, i) => cpuSeconds(p.pid) - before[i]);
    const threads = [...threadSeconds(run.child.pid)].map(([name, seconds]) => [name, seconds - (threadsBefore.get(name) || 0)]);
    const busiest = threads
      .filter(([name]) => !name.startsWith("llvmpipe"))
      .sort((a, b) => b[1] - a[1])
      .slice(0, 3);
    // The private desktop has no GPU: Mesa's software renderer draws the windows on threads of the program.
    const drawing = threads.filter(([name]) => name.startsWith("llvmpipe")).reduce((sum, [, seconds]) => sum + seconds, 0);
    const share = (seconds) => (100 * seconds) / wall;
    const own = share(used[0] - drawing);
    console.log(`idle listening: ${wall.toFixed(1)} s of silence`);
    console.log(`  tavro: ${own.toFixed(2)} % of one core; goal < ${IDLE_GOAL} %: ${own < IDLE_GOAL ? "met" : "MISSED"}; without the ${share(drawing).toFixed(2)} % of`);
    console.log(`    the software renderer's threads (llvmpipe) that draw its windows on this desktop without a GPU`);
    console.log("  its busiest threads: " + busiest.map(([name, seconds]) => `${name} ${share(seconds).toFixed(2)} %`).join(", "));
    for (const [i, p] of family.entries()) {
      if (i > 0 && used[i] > 0) console.log(`  beside it, ${p.name} (${p.pid}): ${share(used[i]).toFixed(2)} %`);
    }

    // The road: three lines, each said once the one before it is shown.
    const sentences = pulse.speech(folder, SENTENCES, 1.5);
    await road.speak(page, daemon, sentences);
    await harness.sleep(500); // the trace's last records
    const written = traceLines(trace);
    const lines = seen.filter((e) => e.payload.kind === "line");
    const timings = new Map(seen.filter((e) => e.payload.kind === "timing").map((e) => [e.payload.id, e.payload]));
    console.log("the road's overhead per line (ms): end of speech to the page");
    const rests = [];
    for (const { payload, at } of lines.slice(0, 3)) {
      const timing = timings.get(payload.id) || { handed_ms: 0 };
      const hostAt = written.get(payload.id);
      const rest = hostAt === undefined ? NaN : at - hostAt;
      rests.push(rest);
      // The engine tells its stretches apart; a line without the start of its recognition (or an older engine)
      // gives the end wait and the recognition as one figure.
      const recognition =
        timing.end_wait_ms == null || timing.recognized_ms == null
          ? `end wait and recognition ${timing.handed_ms}`
          : `end wait ${timing.end_wait_ms}, recognition ${timing.recognized_ms}`;
      const translation = timing.translated_ms === undefined ? payload.latency - timing.handed_ms : timing.translated_ms;
      const waiting = timing.translated_ms === undefined ? "" : `waiting for the worker ${timing.queued_ms - timing.handed_ms}, `;
      const publishing = timing.published_ms === undefined ? "" : `publishing ${timing.published_ms}, `;
      console.log(
        `  line ${payload.id}: ${recognition}, ${waiting}translation ${translation}, ${publishing}` +
          `the rest (host, bridge, page) ${rest} — total ${payload.latency + rest}`
      );
    }
    const worst = Math.max(...rests);
    console.log(`  the rest: median ${median(rests)} ms, worst ${worst} ms; goal < ${REST_GOAL_MS} ms: ${worst < REST_GOAL_MS ? "met" : "MISSED"}`);
  } finally {
    await run.stop();
    await store.stop();
    await daemon.stop();
    fs.rmSync(daemon.folder, { recursive: true, force: true });
    fs.rmSync(keys.dir, { recursive: true, force: true });
    fs.rmSync(folder, { recursive: true, force: true });
  }
  setImmediate(() => process.exit());
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
