// The program's records of its own health across runs: a run killed while it listens in the watching mode
// leaves its running marker and its run file; the next start offers "Resume watching" on the start page and
// an unexpected-exit report; "Not now" hides the offer for good.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const harness = require("../pages/harness");

// The session listens at once and then reports a notice the records keep (with a path they must not).
const SCRIPT = [
  { after_ms: 0, event: { kind: "state", state: "listening", device: "Mic" } },
  { after_ms: 300, event: { kind: "notice", notice: "recognition-slow", used: "whisper", model: "/home/ann/m.onnx" } },
];

const LIVE = /^(tavro:\/\/app\/(index\.html)?|tavro:\/\/app\/[a-z-]+\.html|chrome-error:\/\/chromewebdata\/)$/;

// records: a records folder the three runs share (the folder of the settings file TAVRO_CONFIG names).
function records() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "tavro-interrupted-"));
  const script = path.join(folder, "meeting.jsonl");
  fs.writeFileSync(script, SCRIPT.map((line) => JSON.stringify(line)).join("\n") + "\n");
  const config = path.join(folder, "config.json");
  fs.writeFileSync(config, JSON.stringify({ ...harness.setUpDone(folder), profile: "viewing", speakers: false }));
  return { folder, script, config };
}

function runIn(made, name) {
  return harness.start({
    name,
    program: harness.programs.tavro,
    env: { TAVRO_CONFIG: made.config, TAVRO_TEST_SESSION: made.script },
  });
}

async function livePage(run) {
  const page = await run.page(LIVE);
  await harness.bridged(page);
  return page;
}

test("a run killed while watching is offered again once, and Not now hides the offer for good", async (t) => {
  const made = records();
  t.after(() => fs.rmSync(made.folder, { recursive: true, force: true }));
  const marker = path.join(made.folder, "running.json");
  const runs = path.join(made.folder, "runs");

  // 1. Listening in the watching mode, then killed.
  const first = await runIn(made, "program-interrupted-killed");
  t.after(() => first.stop());
  const live = await livePage(first);
  await live.evaluate(() => tavro.invoke("start"));
  const runFile = path.join(runs, "run-" + first.child.pid + ".json");
  await harness.eventually("the marker and the notice in the run file", () => {
    if (!fs.existsSync(marker) || !fs.existsSync(runFile)) return false;
    const run = JSON.parse(fs.readFileSync(runFile, "utf8"));
    return run.events.some((line) => line.includes("notice recognition-slow used=whisper")) && run;
  });
  assert.deepEqual(JSON.parse(fs.readFileSync(marker, "utf8")), { mode: "watching", pid: first.child.pid });
  assert.ok(!fs.readFileSync(runFile, "utf8").includes("/home/ann"));
  process.kill(-first.child.pid, "SIGKILL");
  await harness.eventually("the killed run's end", () => first.exited() !== null);
  await first.stop();

  // 2. The next start: the offer on the start page, the report of the run that ended.
  const second = await runIn(made, "program-interrupted-offer");
  t.after(() => second.stop());
  const page = await livePage(second);
  const start = await harness.openedWindow(second, page, "start");
  const offer = await harness.eventually("the resume offer", () =>
    start.evaluate(() => {
      const shown = document.getElementById("start-resume");
      return shown && !shown.hidden && document.getElementById("start-resume-go").innerText.trim();
    })
  );
  assert.equal(offer, "Resume watching");
  await harness.painted(start);
  await second.screenshot("-offer");
  assert.ok(!fs.existsSync(marker));
  assert.ok(!fs.existsSync(runFile));
  const report = JSON.parse(fs.readFileSync(path.join(made.folder, "crash-report.json"), "utf8"));
  assert.equal(report.kind, "unexpected-exit");
  assert.ok(report.events.some((line) => / notice recognition-slow used=whisper$/.test(line)), JSON.stringify(report));
  assert.ok(fs.existsSync(path.join(runs, "run-" + second.child.pid + ".json")));

  await start.evaluate(() => document.getElementById("start-resume-dismiss").click());
  await harness.eventually("the offer hidden", () => start.evaluate(() => document.getElementById("start-resume").hidden));
  assert.equal(await page.evaluate(() => tavro.invoke("interrupted_meeting")), null);
  // The harness ends the run with a signal, which is no quit: its run file stays for the next start.
  await second.stop();

  // 3. Dismissed for good: the start after it offers nothing.
  const third = await runIn(made, "program-interrupted-gone");
  t.after(() => third.stop());
  const again = await livePage(third);
  assert.equal(await again.evaluate(() => tavro.invoke("interrupted_meeting")), null);
  await third.stop();
  assert.ok(!fs.existsSync(marker));
});
