// A four-hour meeting in the real program over the scripted session, its four hours played in well under a
// minute each (the meeting's own times are the script's: every line heard four seconds after the one before).
// Two speakers take turns, live notes come every ten minutes, a line of each hour is marked, and the notes are
// saved with the transcript. The program's and its renderers' resident memory after each hour stays within 10 % of
// the first hour's; killed (SIGKILL) at a random moment after the fourth hour, the program leaves a saved meeting
// that a new start reads back whole and in order (its last line may be missing, nothing before it). Then the same
// four hours watched with the subtitles kept: the three subtitle files hold every cue, in order, within the
// meeting's times.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const harness = require("./harness");

const { eventually, sleep } = harness;

const HOURS = 4;
const LINE_SECONDS = 4;
const LINES_PER_HOUR = 3600 / LINE_SECONDS;
const LINES = HOURS * LINES_PER_HOUR;
const TAIL = 600; // lines after the fourth hour, among which the kill comes
const STEP_MS = 2; // the script's pace: each event this long after the one before
const NOTES_EVERY = 150; // lines: ten minutes of the meeting

// meetingScript: the script of the scripted session: `lines` lines, each heard (its span), said in a partial and a
// draft, then final; two speakers in turn; live notes every ten minutes. The first line comes `leadMs` after the
// session starts.
function meetingScript(lines, leadMs = 200) {
  const out = [
    { after_ms: 0, event: { kind: "state", state: "loading", what: "recognition" } },
    { after_ms: leadMs, event: { kind: "state", state: "listening", device: "Speakers" } },
  ];
  const step = (event) => out.push({ after_ms: STEP_MS, event });
  for (let id = 1; id <= lines; id++) {
    const speaker = 1 + (id % 2);
    const at = id * LINE_SECONDS;
    const said = "Line " + id + " of the meeting, said by speaker " + speaker;
    step({ kind: "heard", id, from: at - 3.5, to: at - 0.5 });
    step({ kind: "partial", id, source: said.slice(0, 16), speaker });
    step({ kind: "draft", id, source: said, target: "회의의 " + id + "번째 줄", speaker });
    step({ kind: "line", id, source: said + ".", target: "회의의 " + id + "번째 줄입니다.", lang: { source: "en", target: "ko" }, speaker });
    if (id % NOTES_EVERY === 0) {
      step({
        kind: "notes",
        summary: { text: "The meeting up to line " + id + ".", first_line: 1, last_line: id },
        topics: [{ title: "Part " + id / NOTES_EVERY, line: id - NOTES_EVERY + 1 }],
        decisions: [{ text: "Decided at line " + id, lines: [id], topic: 0 }],
        actions: [{ task: "Follow up on line " + id, owner: "Speaker " + speaker, due: "Friday", lines: [id], topic: 0 }],
      });
    }
  }
  return out.map((line) => JSON.stringify(line)).join("\n") + "\n";
}

// residentKiB: the resident memory of a process, in KiB; 0 once it is gone.
function residentKiB(pid) {
  try {
    const status = fs.readFileSync("/proc/" + pid + "/status", "utf8");
    const match = /^VmRSS:\s+(\d+) kB/m.exec(status);
    return match ? Number(match[1]) : 0;
  } catch (e) {
    return 0;
  }
}

// renderers: the web engine's renderer processes below `pid`.
function renderers(pid) {
  const children = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync("/proc/" + entry + "/stat", "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch (e) {
      // gone meanwhile
    }
  }
  const found = [];
  const walk = (at) => {
    for (const child of children.get(at) || []) {
      try {
        if (fs.readFileSync("/proc/" + child + "/cmdline", "utf8").includes("--type=renderer")) found.push(child);
      } catch (e) {
        // gone meanwhile
      }
      walk(child);
    }
  };
  walk(pid);
  return found;
}

// memory: the program's resident memory and its renderers' together, in MiB.
function memory(pid) {
  const program = residentKiB(pid) / 1024;
  const pages = renderers(pid).reduce((sum, child) => sum + residentKiB(child), 0) / 1024;
  return { program, pages };
}

// collected: a garbage collection in every page of the program, as the pages' engine would run one by itself.
async function collected(run) {
  for (const page of await run.pages()) {
    try {
      const session = await page.target().createCDPSession();
      await session.send("HeapProfiler.collectGarbage");
      await session.detach();
    } catch (e) {
      // a page closing meanwhile
    }
  }
}

// newestShown: the id of the newest line in the captions page's history, 0 before the first.
const newestShown = (page) => page.evaluate(() => {
  const rows = document.querySelectorAll("#hist .r");
  return rows.length ? Number(rows[rows.length - 1].id.slice(1)) : 0;
});

function settingsFor(folder, notes, profile) {
  return {
    ...harness.setUpDone(folder),
    ui_language: "en",
    profile,
    mode: "online",
    source: "system",
    auto_listen: false,
    caption_position: "floating",
    notes_dir: notes,
  };
}

test("a four-hour meeting keeps its memory level and its files whole", async (t) => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "tavro-long-meeting-"));
  harness.undo(t, () => fs.rmSync(folder, { recursive: true, force: true }));
  const notes = path.join(folder, "notes");
  const script = path.join(folder, "meeting.jsonl");
  fs.writeFileSync(script, meetingScript(LINES + TAIL));
  const env = { TAVRO_TEST_SESSION: script };
  let killedAfter = 0;

  await t.test("four hours: the memory after each hour, then a kill at a random moment", async () => {
    const run = await harness.start({ name: "long-meeting", program: harness.programs.tavro, settings: settingsFor(folder, notes, "meeting"), env });
    harness.undo(t, () => run.stop());
    const page = await run.page(/^tavro:\/\/app\/(index\.html)?$/);
    await eventually("the captions page started", () => page.evaluate(() => document.documentElement.dataset.ready === "1"));
    await eventually("the first line", async () => (await newestShown(page)) >= 1, 30000);
    assert.equal(await page.evaluate(() => tavro.invoke("notes_saving_set", { on: true, transcript: true }).then(() => true)), true);
    const hours = [];
    for (let hour = 1; hour <= HOURS; hour++) {
      const end = hour * LINES_PER_HOUR;
      await eventually("hour " + hour, async () => (await newestShown(page)) >= end, 120000);
      // What the page's collector would take back at its next round is not what the page keeps.
      await collected(run);
      hours.push(memory(run.child.pid));
      assert.equal(await page.evaluate((id) => tavro.invoke("mark_moment", { id }).then(() => true, (e) => String(e)), end), true);
    }
    await harness.painted(page);
    await run.screenshot("-fourth-hour");
    const first = hours[0];
    for (const [i, at] of hours.entries()) {
      const said = "hour " + (i + 1) + ": program " + at.program.toFixed(0) + " MiB, pages " + at.pages.toFixed(0) + " MiB";
      console.log(said);
      assert.ok(at.program <= first.program * 1.1, said + " (the first: " + first.program.toFixed(0) + " MiB)");
      assert.ok(at.pages <= first.pages * 1.1, said + " (the first: " + first.pages.toFixed(0) + " MiB)");
    }
    // A random moment among the lines after the fourth hour: the whole program and its web engine at once.
    await sleep(Math.floor(Math.random() * TAIL * 4 * STEP_MS));
    killedAfter = await newestShown(page);
    process.kill(-run.child.pid, "SIGKILL");
    await eventually("the program killed", () => run.exited() !== null);
    assert.ok(killedAfter > LINES, "killed after the fourth hour: " + killedAfter);
  });

  await t.test("a new start reads the saved meeting back whole and in order", async () => {
    const run = await harness.start({ name: "long-meeting-after", program: harness.programs.tavro, settings: settingsFor(folder, notes, "meeting") });
    harness.undo(t, () => run.stop());
    const page = await run.page(/^tavro:\/\/app\/(index\.html)?$/);
    await eventually("the captions page started", () => page.evaluate(() => document.documentElement.dataset.ready === "1"));
    const list = await page.evaluate(() => tavro.invoke("saved_notes_list", { query: "" }));
    const meetings = list.meetings || list;
    assert.equal(meetings.length, 1, JSON.stringify(list).slice(0, 500));
    const saved = await page.evaluate((id) => tavro.invoke("saved_notes_get", { id }), meetings[0].id);
    const ids = saved.transcript.map((line) => line.id);
    assert.ok(ids.length >= killedAfter - 1, "lines saved: " + ids.length + ", shown before the kill: " + killedAfter);
    ids.forEach((id, i) => assert.equal(id, i + 1, "the saved transcript in order, none missing"));
    assert.equal(saved.transcript[99].source, "Line 100 of the meeting, said by speaker 1.");
    assert.deepEqual(saved.marks.map((mark) => mark.id), [1, 2, 3, 4].map((hour) => hour * LINES_PER_HOUR));
    // The notes of a tenth minute come after its line: a kill between the two leaves that line with the notes
    // before it.
    const notesDue = Math.floor(ids.length / NOTES_EVERY) * NOTES_EVERY;
    const notesKept = ids.length % NOTES_EVERY === 0 ? [notesDue - NOTES_EVERY, notesDue] : [notesDue];
    assert.ok(notesKept.includes(saved.notes.summary.last_line),
      "the notes up to line " + saved.notes.summary.last_line + " with " + ids.length + " lines saved");
  });

  await t.test("the same four hours watched with the subtitles kept", async () => {
    // The subtitles are switched on once the session runs, which may come after the page is ready on a busy
    // machine: the lead keeps the first line after the switch.
    fs.writeFileSync(script, meetingScript(LINES, 3000));
    const run = await harness.start({ name: "long-meeting-watched", program: harness.programs.tavro, settings: settingsFor(folder, notes, "viewing"), env });
    harness.undo(t, () => run.stop());
    const page = await run.page(/^tavro:\/\/app\/(index\.html)?$/);
    await eventually("the captions page started", () => page.evaluate(() => document.documentElement.dataset.ready === "1"));
    const switched = () => page.evaluate(() => tavro.invoke("subtitles_set", { on: true, original: false }).then(() => true, (e) => String(e)));
    await eventually("the subtitles kept from the session's start", async () => {
      const answer = await switched();
      if (answer === true) return true;
      if (!/no-session/.test(answer)) throw Object.assign(new Error(answer), { hopeless: true });
      return false;
    });
    const kept = () => page.evaluate(() => tavro.invoke("subtitles_status", {}));
    await eventually("every cue kept", async () => (await kept()).cues === LINES, 180000);
    const base = fs.readdirSync(notes).find((f) => /^tavro-subtitles-\d+\.srt$/.test(f)).replace(/\.srt$/, "");
    const srt = fs.readFileSync(path.join(notes, base + ".srt"), "utf8");
    const vtt = fs.readFileSync(path.join(notes, base + ".vtt"), "utf8");
    const side = JSON.parse(fs.readFileSync(path.join(notes, base + ".json"), "utf8"));
    const numbers = srt.split("\r\n\r\n").filter((block) => block.trim()).map((block) => Number(block.split("\r\n")[0]));
    assert.equal(numbers.length, LINES);
    numbers.forEach((n, i) => assert.equal(n, i + 1, "the SRT's cues in order"));
    const stamps = Array.from(vtt.matchAll(/(\d\d):(\d\d):(\d\d)\.(\d\d\d) --> /g), (m) => Number(m[1]) * 3600 + Number(m[2]) * 60 + Number(m[3]) + Number(m[4]) / 1000);
    assert.equal(stamps.length, LINES);
    stamps.forEach((start, i) => assert.ok(Math.abs(start - ((i + 1) * LINE_SECONDS - 3.5)) < 0.002, "cue " + (i + 1) + " at " + start));
    assert.equal(side.cues, LINES);
    assert.ok(vtt.includes("회의의 " + LINES + "번째 줄입니다."), "the last cue");
  });
});
