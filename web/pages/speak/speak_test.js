// My speech's window: the status of each state record, the lines as records arrive, and the page in jsdom over
// a fake bridge (my speech started on load, Pause and Resume, hostile texts as text).
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { loadPage, fakeBridge, settle, assetFetch } = require("../../testing/page.js");
const loaded = loadPage("speak.html", { through: "pages/speak/speak.js" });
const { speakStatus, speakLines, SPEAK_KEPT_LINES } = loaded.globals;

const tr = (key, values) => (values ? key + " " + JSON.stringify(values) : key);

test("speakStatus: each state's text, the listening and warning marks and the failure codes", () => {
  const rows = [
    [null, "speak.starting", false, false],
    [{ state: "loading", what: "translation model" }, "speak.warming", false, false],
    [{ state: "loading", what: "speech recognition" }, "speak.loading", false, false],
    [{ state: "listening", device: "gpu" }, "speak.listening", true, false],
    [{ state: "waiting" }, "speak.waiting", false, false],
    [{ state: "paused" }, "speak.paused", false, false],
    [{ state: "failed", code: "meeting-first" }, 'speak.failed.meeting_first {"error":"meeting-first"}', false, true],
    [{ state: "failed", code: "no-room", free_mb: 900 }, 'speak.failed.no_room {"error":"no-room"}', false, true],
    [{ state: "failed", code: "models-missing", error: "translation_model not found" },
      'speak.failed.models_missing {"error":"translation_model not found"}', false, true],
    [{ state: "failed", code: "engine", error: "it broke" }, 'speak.failed.other {"error":"it broke"}', false, true],
    [{ state: "failed" }, 'speak.failed.other {"error":""}', false, true],
    [{ state: "toString" }, "speak.starting", false, false],
  ];
  for (const [record, text, listening, warn] of rows) {
    assert.deepEqual(speakStatus(record, tr), { text, listening, warn }, JSON.stringify(record));
  }
});

test("speakLines: a line grows from its partial to its translation, a discard drops it, bad ids change nothing", () => {
  let lines = [];
  lines = speakLines(lines, { kind: "partial", id: 1, source: " 안녕 ", mine: true });
  assert.deepEqual(lines, [{ id: 1, target: "", said: "안녕", final: false }]);
  lines = speakLines(lines, { kind: "draft", id: 1, source: "안녕하세요", tail: " 여러분", target: "Hello" });
  assert.deepEqual(lines, [{ id: 1, target: "Hello", said: "안녕하세요 여러분", final: false }]);
  lines = speakLines(lines, { kind: "line", id: 1, source: "안녕하세요 여러분", target: "Hello, everyone" });
  lines = speakLines(lines, { kind: "partial", id: 2, source: "음" });
  assert.deepEqual(lines.map((l) => [l.id, l.target, l.final]), [[1, "Hello, everyone", true], [2, "", false]]);
  lines = speakLines(lines, { kind: "discard", id: 2 });
  assert.deepEqual(lines.map((l) => l.id), [1]);
  for (const bad of [{ kind: "line", id: -1 }, { kind: "line", id: 1.5 }, { kind: "line" }, { kind: "notice", id: 3 }, null]) {
    assert.equal(speakLines(lines, bad), lines, JSON.stringify(bad));
  }
  let many = [];
  for (let id = 0; id < SPEAK_KEPT_LINES + 5; ++id) many = speakLines(many, { kind: "line", id, target: "t" + id });
  assert.equal(many.length, SPEAK_KEPT_LINES);
  assert.equal(many[0].id, 5);
});

function page(answers) {
  const bridge = fakeBridge({ get_settings: { settings: { ui_language: "en" }, ui_pack: "en" }, my_speech_start: null, my_speech_stop: null, ...answers });
  const run = loadPage("speak.html", { bridge, prepare: (w) => (w.fetch = assetFetch) });
  return { run, bridge, doc: run.document };
}

test("the page starts my speech, shows the records as they come, and Pause and Resume stop and start it", async () => {
  const { run, bridge, doc } = page({});
  await settle();
  assert.equal(doc.title, "My speech");
  assert.deepEqual(bridge.sent.map(([name]) => name).filter((n) => n.startsWith("my_speech")), ["my_speech_start"]);
  assert.equal(doc.getElementById("speak-status-text").textContent, "Starting…");
  assert.equal(doc.getElementById("speak-empty").hidden, false);
  bridge.fire("my-speech", { kind: "state", state: "listening", device: "gpu" });
  bridge.fire("my-speech", { kind: "line", id: 4, source: "<b>안녕</b>", target: "<img src=x onerror=alert(1)>", mine: true });
  assert.equal(doc.getElementById("speak-status-text").textContent, "Listening to you");
  assert.equal(doc.body.classList.contains("listening"), true);
  assert.equal(doc.querySelector(".speak-target").textContent, "<img src=x onerror=alert(1)>");
  assert.equal(doc.querySelector(".speak-said").textContent, "<b>안녕</b>");
  assert.equal(doc.querySelector("#speak-lines img, #speak-lines b"), null);
  assert.equal(doc.getElementById("speak-empty").hidden, true);
  assert.equal(doc.getElementById("speak-toggle").textContent, "Pause");
  doc.getElementById("speak-toggle").click();
  await settle();
  assert.equal(doc.getElementById("speak-status-text").textContent, "Paused");
  assert.equal(doc.getElementById("speak-toggle").textContent, "Resume");
  doc.getElementById("speak-toggle").click();
  await settle();
  assert.deepEqual(bridge.sent.map(([name]) => name).filter((n) => n.startsWith("my_speech")), ["my_speech_start", "my_speech_stop", "my_speech_start"]);
  bridge.fire("my-speech", { kind: "state", state: "failed", code: "meeting-first" });
  assert.equal(doc.getElementById("speak-status-text").textContent, "Stopped translating you so the meeting has enough graphics memory");
  assert.equal(doc.getElementById("speak-toggle").textContent, "Resume");
  assert.equal(doc.documentElement.dataset.ready, "1");
  assert.deepEqual(run.errors, []);
});
