// The file-captions card: its spans, failure sentences and percentages, its markup by view, and the tool and
// card driven with a stubbed bridge: picking and probing, starting, following the run, pausing, cancelling, the
// result, and rejoining a run at mount.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { loadPage, flush } = require("../../testing/page.js");
const loaded = loadPage("index.html", { through: "pages/index/file-captions.js" });
const { fileSpan, fileError, filePercent, fileHtml, mountFileCaptions, esc } = loaded.globals;
const doc = loaded.window.document;

const t = (key, values) => key + (values ? " " + JSON.stringify(values) : "");
const textOf = (html) => {
  const box = doc.createElement("div");
  box.innerHTML = html;
  return box.querySelector("b").textContent.trim();
};
const marks = (html) => Array.from(html.matchAll(/data-fc="([a-z]+)"/g), (m) => m[1]);

test("spans of seconds, minutes and hours", () => {
  const cases = [
    [42, 'captions.file.seconds {"n":42}'],
    [59.4, 'captions.file.seconds {"n":59}'],
    [59.5, 'captions.file.minutes {"n":1}'],
    [600, 'captions.file.minutes {"n":10}'],
    [89, 'captions.file.minutes {"n":1}'],
    [90, 'captions.file.minutes {"n":2}'],
    [3570, 'captions.file.hours {"h":1,"m":0}'],
    [3900, 'captions.file.hours {"h":1,"m":5}'],
    [-5, 'captions.file.seconds {"n":0}'],
    [null, 'captions.file.seconds {"n":0}'],
    ["12", 'captions.file.seconds {"n":0}'],
    [NaN, 'captions.file.seconds {"n":0}'],
  ];
  for (const [seconds, want] of cases) assert.equal(fileSpan(seconds, t), want, String(seconds));
});

test("failure sentences by word, and any other text", () => {
  const cases = [
    ["not-viewing", "captions.subtitles.not_viewing"],
    ["disk-full", "captions.subtitles.disk_full"],
    ["unreadable", "captions.file.unreadable"],
    ["unsupported", "captions.file.unsupported"],
    ["no-audio", "captions.file.no_audio"],
    ["too-long", "captions.file.too_long"],
    ["busy", "captions.file.busy"],
    ["boom", 'captions.file.failed {"error":"boom"}'],
    [{ message: "no-audio" }, "captions.file.no_audio"],
    ["toString", 'captions.file.failed {"error":"toString"}'],
  ];
  for (const [error, want] of cases) assert.equal(fileError(error, t), want, JSON.stringify(error));
});

test("the percentage is whole, downward and held between 0 and 100", () => {
  const cases = [
    [null, 0],
    [{ done: 5 }, 0],
    [{ done: 1, seconds: 0 }, 0],
    [{ done: 150, seconds: 600 }, 25],
    [{ done: 599, seconds: 600 }, 99],
    [{ done: 700, seconds: 600 }, 100],
    [{ done: -3, seconds: 600 }, 0],
    [{ seconds: 600 }, 0],
  ];
  for (const [status, want] of cases) assert.equal(filePercent(status), want, JSON.stringify(status));
});

test("the card asks with the file's length, the estimate and what is kept where", () => {
  assert.equal(fileHtml(null, t, esc), "");
  const ask = fileHtml({ ask: { seconds: 600, estimate: 240, dir: "C:\\Notes", mask: false, max: 7200 } }, t, esc);
  assert.match(ask, /captions\.file\.title captions\.file\.length \{&quot;length&quot;:&quot;captions\.file\.minutes \{\\&quot;n\\&quot;:10\}/);
  assert.match(ask, /estimate&quot;:&quot;captions\.file\.minutes \{\\&quot;n\\&quot;:4\}/);
  assert.match(ask, /title="[^"]*\ncaptions\.file\.body\nC:\\Notes\ncaptions\.file\.stops\ncaptions\.subtitles\.rights"/);
  assert.doesNotMatch(ask, /masked/);
  assert.doesNotMatch(ask, /checked/);
  assert.deepEqual(marks(ask), ["original", "go", "cancel"]);
  assert.match(fileHtml({ ask: { seconds: 600, estimate: 240, dir: "/n", mask: true } }, t, esc), /captions\.subtitles\.masked/);
  assert.match(fileHtml({ ask: { seconds: null, estimate: null, dir: "/n", mask: false } }, t, esc), /captions\.file\.length_unknown/);
});

test("the card by run state", () => {
  const run = (status) => fileHtml({ run: status }, t, esc);
  const running = run({ state: "running", done: 150, seconds: 600, left: 90, cues: 4 });
  assert.equal(
    textOf(running),
    'captions.file.running {"percent":25} · captions.file.left {"left":"captions.file.minutes {\\"n\\":2}"} · captions.subtitles.count {"count":4}'
  );
  assert.match(running, /<progress class="file-progress" max="100" value="25">/);
  assert.deepEqual(marks(running), ["pause", "stop"]);
  assert.match(running, /title="captions\.file\.stop_tip"/);

  const paused = run({ state: "paused", done: 300, seconds: 600, left: 12, cues: 0 });
  assert.match(paused, /captions\.file\.paused \{&quot;percent&quot;:50\}/);
  assert.doesNotMatch(paused, /left/, "the time left only while running");
  assert.doesNotMatch(paused, /count/, "no count before the first cue");
  assert.deepEqual(marks(paused), ["resume", "stop"]);
  assert.deepEqual(marks(run({ state: "finishing", done: 600, seconds: 600 })), ["stop"]);
  assert.match(run({ state: "decoding", done: 60, seconds: 600 }), /captions\.file\.decoding \{&quot;percent&quot;:10\}/);
  assert.match(run({ state: "loading", seconds: 600 }), /captions\.file\.loading/);
  assert.match(run({ state: "something new" }), /captions\.file\.loading/);

  const done = run({ state: "done", cues: 12, done: 600, seconds: 600, left: 0 });
  assert.match(done, /captions\.file\.done \{&quot;count&quot;:12\}/);
  assert.deepEqual(marks(done), ["folder", "close"]);
  const failed = run({ state: "failed", error: "no-audio" });
  assert.match(failed, /class="sv-error">captions\.file\.no_audio/);
  assert.deepEqual(marks(failed), ["close"]);
  assert.equal(run({ state: "cancelled" }), "");
  const error = fileHtml({ error: "too-long" }, t, esc);
  assert.match(error, /<b class="sv-error">captions\.file\.too_long<\/b>/);
  assert.deepEqual(marks(error), ["close"]);
});

function mounted(answers = {}, picked = "/media/talk.m4a") {
  const card = doc.createElement("section");
  const tool = doc.createElement("button");
  doc.body.append(card, tool);
  const sent = [];
  const listeners = {};
  const said = [];
  const dialogs = [];
  const invoke = (name, args) => {
    sent.push([name, args]);
    const a = answers[name];
    if (typeof a === "function") return Promise.resolve().then(() => a(args));
    if (a instanceof Error) return Promise.reject(a.message);
    return a === undefined ? Promise.reject("not found") : Promise.resolve(a);
  };
  const listen = (name, fn) => {
    listeners[name] = fn;
    return Promise.resolve(() => {});
  };
  const dialog = (request) => {
    dialogs.push(request);
    return Promise.resolve(picked);
  };
  const handle = mountFileCaptions(card, tool, { t, esc, invoke, listen, say: (s) => said.push(s), dialog });
  const click = async (mark) => {
    card.querySelector(`[data-fc="${mark}"]`).click();
    await flush();
  };
  const pick = async () => {
    tool.click();
    await flush();
  };
  return { card, tool, sent, said, dialogs, handle, click, pick, fire: (name, payload) => listeners[name]({ payload }) };
}

const PROBE = { seconds: 600, estimate: 240, dir: "/notes", mask: false, max: 7200 };
const IDLE = { state: "", done: 0, seconds: null, cues: 0, id: null, error: null, elapsed: 0, left: null, busy: false };

test("pick, probe and go: the run's events draw the card until the subtitles are ready", async () => {
  const s = mounted({ file_captions_status: IDLE, file_captions_probe: PROBE, file_captions_start: null, file_captions_pause: null, saved_notes_open_folder: null });
  await flush();
  assert.equal(s.card.hidden, true);
  assert.equal(s.tool.title, "captions.file.tool");
  await s.pick();
  assert.deepEqual(s.dialogs, [
    {
      title: "captions.file.pick",
      multiple: false,
      directory: false,
      filters: [{ name: "captions.file.media", extensions: ["mp4", "m4a", "m4v", "mov", "mkv", "mka", "mp3", "aac", "wav", "flac", "ogg", "oga"] }],
    },
  ]);
  assert.deepEqual(s.sent.at(-1), ["file_captions_probe", { path: "/media/talk.m4a" }]);
  assert.equal(s.card.hidden, false);
  s.card.querySelector('[data-fc="original"]').checked = true;
  await s.click("go");
  assert.deepEqual(s.sent.at(-1), ["file_captions_start", { path: "/media/talk.m4a", original: true }]);
  assert.match(s.card.textContent, /captions\.file\.decoding \{"percent":0\}/);
  assert.equal(s.tool.getAttribute("aria-pressed"), "true");
  assert.ok(s.tool.classList.contains("on"));

  const before = s.sent.length;
  await s.pick();
  assert.equal(s.sent.length, before, "the tool does nothing during a run");
  assert.equal(s.dialogs.length, 1);
  s.handle.close();
  assert.equal(s.card.hidden, false, "close keeps a run in progress");

  s.fire("file-captions", { state: "running", done: 150, seconds: 600, left: 90, cues: 4, id: "tavro-subtitles-1", error: null, elapsed: 20 });
  assert.match(s.card.textContent, /captions\.file\.running \{"percent":25\}/);
  await s.click("pause");
  assert.deepEqual(s.sent.at(-1), ["file_captions_pause", { on: true }]);
  assert.match(s.card.textContent, /running/, "the card waits for the event");
  s.fire("file-captions", { state: "paused", done: 150, seconds: 600, left: 90, cues: 4 });
  await s.click("resume");
  assert.deepEqual(s.sent.at(-1), ["file_captions_pause", { on: false }]);

  s.fire("file-captions", { state: "done", done: 600, seconds: 600, left: 0, cues: 12, id: "tavro-subtitles-1" });
  assert.match(s.card.textContent, /captions\.file\.done \{"count":12\}/);
  assert.equal(s.tool.getAttribute("aria-pressed"), "false");
  await s.click("folder");
  assert.deepEqual(s.sent.at(-1), ["saved_notes_open_folder", {}]);
  await s.pick();
  assert.equal(s.card.hidden, true, "a click on the tool closes a result");
  assert.equal(s.dialogs.length, 1);
});

test("a cancel waits for the run's event, which closes the card with a message", async () => {
  const s = mounted({ file_captions_status: IDLE, file_captions_probe: PROBE, file_captions_start: null, file_captions_cancel: null });
  await flush();
  await s.pick();
  await s.click("go");
  await s.click("stop");
  assert.deepEqual(s.sent.at(-1), ["file_captions_cancel", {}]);
  assert.equal(s.card.hidden, false);
  s.fire("file-captions", { state: "cancelled", done: 0, seconds: 600, cues: 0, id: null });
  assert.equal(s.card.hidden, true);
  assert.deepEqual(s.said, ["captions.file.cancelled"]);
  assert.equal(s.tool.getAttribute("aria-pressed"), "false");
});

test("refusals become the card's sentences; nothing picked does nothing", async () => {
  const probeFails = mounted({ file_captions_status: IDLE, file_captions_probe: new Error("too-long") });
  await flush();
  await probeFails.pick();
  assert.match(probeFails.card.textContent, /captions\.file\.too_long/);
  await probeFails.click("close");
  assert.equal(probeFails.card.hidden, true);

  const startFails = mounted({ file_captions_status: IDLE, file_captions_probe: PROBE, file_captions_start: new Error("busy") });
  await flush();
  await startFails.pick();
  await startFails.click("go");
  assert.match(startFails.card.textContent, /captions\.file\.busy/);
  await startFails.click("close");
  assert.equal(startFails.card.hidden, true);

  const none = mounted({ file_captions_status: IDLE, file_captions_probe: PROBE }, null);
  await flush();
  await none.pick();
  assert.equal(none.card.hidden, true);
  assert.ok(!none.sent.some(([n]) => n === "file_captions_probe"));

  const cancelled = mounted({ file_captions_status: IDLE, file_captions_probe: PROBE });
  await flush();
  await cancelled.pick();
  await cancelled.click("cancel");
  assert.equal(cancelled.card.hidden, true);
});

test("a page loaded during a run rejoins it; an idle status shows nothing", async () => {
  const busy = mounted({ file_captions_status: { ...IDLE, state: "running", done: 30, seconds: 60, busy: true } });
  await flush();
  assert.equal(busy.card.hidden, false);
  assert.match(busy.card.textContent, /captions\.file\.running \{"percent":50\}/);
  assert.equal(busy.tool.getAttribute("aria-pressed"), "true");
  const idle = mounted({ file_captions_status: { ...IDLE, state: "done", cues: 3 } });
  await flush();
  assert.equal(idle.card.hidden, true);
  const refused = mounted({});
  await flush();
  assert.equal(refused.card.hidden, true);
});
