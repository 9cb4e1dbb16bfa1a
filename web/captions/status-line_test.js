// The status line: its pure rules as tables (the tooltip of a cut line, the earphone voice's note, the flash's
// put-back, the cards, falling behind, the other-language note, the pause button, mode-only notes), and the
// mounted row in jsdom on a hand-run timer: every notice of the routing table to its note, tooltip and flash, a
// notice outside the table with and without a pack key, the state table, and hostile texts kept as text.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const { JSDOM } = require("jsdom");
const { loadPage } = require("../testing/page.js");
const EN = require("../i18n/en.json");
const s = loadPage("index.html", { through: "captions/status-line.js" }).globals;
const { lookup } = s;

const t = (key, vars) => (vars ? key + JSON.stringify(vars) : key);
const has = (key) => lookup(EN, key) !== undefined;

test("statusTip keeps the page's tip while the line fits and leads with the text once it is cut", () => {
  const cases = [
    ["Listening", "Microphone (USB)", false, "Microphone (USB)"],
    ["Listening to a very long line", "Microphone (USB)", true, "Listening to a very long line\nMicrophone (USB)"],
    ["Same", "Same", true, "Same"],
    ["Cut", "", true, "Cut"],
    ["", "Microphone (USB)", true, "Microphone (USB)"],
    [undefined, 7, true, ""],
  ];
  for (const [text, tip, cut, want] of cases) assert.equal(s.statusTip(text, tip, cut), want, JSON.stringify([text, tip, cut]));
});

test("deviceLine and translationLines", () => {
  assert.equal(s.deviceLine("recording", t), "captions.device_recording");
  assert.equal(s.deviceLine("Mic <b>", t), "Mic <b>");
  assert.equal(s.deviceLine("", t), "");
  assert.equal(s.deviceLine(null, t), "");
  const cases = [
    ["1.2", null, ['captions.translation_model_tavro{"version":"1.2"}']],
    ["", { reason: "gpu-chosen", base_model: true }, ['captions.translation_model_base_because{"reason":"captions.fallback.gpu-chosen"}']],
    ["", { reason: "crashed-last-time", base_model: false }, ["captions.translation_model_base", 'captions.translation_separate_because{"reason":"captions.fallback.crashed-last-time"}']],
    ["", null, ["captions.translation_model_base"]],
    ["", { reason: "<i>odd</i>" }, ["captions.translation_model_base", 'captions.translation_separate_because{"reason":"<i>odd</i>"}']],
    [null, "junk", ["captions.translation_model_base"]],
  ];
  for (const [model, fallback, want] of cases) assert.deepEqual(s.translationLines(model, fallback, t), want, JSON.stringify([model, fallback]));
});

test("whisperAfter: the generic reasons replace the note, offer-whisper clears it, other events leave it", () => {
  const unavailable = (reason, error) => ({ kind: "notice", notice: "whisper-unavailable", reason, error });
  const noDevice = s.whisperAfter(null, unavailable("whisper-no-device", "no such device"));
  assert.deepEqual(
    { key: noDevice.key, tip: noDevice.tip, why: noDevice.why },
    { key: "captions.whisper.no_device", tip: "captions.whisper.no_device_tip", why: "no such device" }
  );
  const steps = [
    [{ kind: "notice", notice: "reverse-unheard", reason: "no-room" }, noDevice],
    [{ kind: "notice", notice: "language-detected", language: "ko" }, noDevice],
    [{ kind: "line", id: 3 }, noDevice],
    [{ kind: "offer-whisper" }, null],
  ];
  let note = noDevice;
  for (const [event, want] of steps) {
    note = s.whisperAfter(note, event);
    assert.equal(note, want, JSON.stringify(event));
  }
  const words = [
    ["whisper-same-device", "captions.whisper.same_device", null],
    ["whisper-device-failed", "captions.whisper.device_failed", "captions.whisper.device_failed_tip"],
    ["whisper-device-busy", "captions.whisper.device_busy", "captions.whisper.device_busy_tip"],
    ["something-new", "captions.whisper.unavailable", null],
  ];
  for (const [reason, key, tip] of words) {
    const got = s.whisperAfter(null, unavailable(reason));
    assert.deepEqual([got.key, got.tip, got.why], [key, tip, reason], reason);
  }
  assert.equal(s.whisperAfter(null, unavailable("whisper-no-voice")), null);
  assert.equal(s.whisperAfter(null, unavailable("dub-unsupported")), null);
  assert.equal(s.whisperAfter(null, { kind: "notice", notice: "whisper-unavailable" }).why, "");
  assert.equal(s.whisperAfter(noDevice, null), noDevice);
});

test("flashBefore puts back the state, not an earlier flash", () => {
  const running = { text: "Copied", before: "Listening" };
  assert.equal(s.flashBefore("Paused", running), "Paused");
  assert.equal(s.flashBefore("Copied", running), "Listening");
  assert.equal(s.flashBefore("Listening", null), "Listening");
});

test("the cards follow their notices; watching shows no no-sound card", () => {
  const noSound = (silent, seconds) => ({ kind: "notice", notice: "no-sound", silent, seconds });
  assert.deepEqual(s.noSoundAfter(null, noSound(true, 12), false), { seconds: 12 });
  assert.deepEqual(s.noSoundAfter(null, noSound(true, "x"), false), { seconds: 0 });
  assert.equal(s.noSoundAfter(null, noSound(true, 12), true), null);
  assert.equal(s.noSoundAfter({ seconds: 5 }, noSound(false), false), null);
  assert.deepEqual(s.noSoundAfter({ seconds: 5 }, { kind: "line" }, false), { seconds: 5 });
  const held = (on, device) => ({ kind: "notice", notice: "speech-held", held: on, device });
  assert.equal(s.speechHeldAfter(null, held(true, "Speakers")), "Speakers");
  assert.equal(s.speechHeldAfter(null, held(true)), "");
  assert.equal(s.speechHeldAfter(null, held(true, 4)), "");
  assert.equal(s.speechHeldAfter("Speakers", held(false)), null);
  assert.equal(s.speechHeldAfter("Speakers", { kind: "state", state: "listening" }), "Speakers");
  assert.equal(s.noSoundTitle("", t), "captions.no_sound.title");
  assert.equal(s.noSoundTitle("USB", t), 'captions.no_sound.title_device{"device":"USB"}');
  assert.equal(s.speechHeldBody("", t), "captions.speech_held.body_unnamed");
  assert.match(s.speechHeldBody("Phone", t), /^captions\.speech_held\.body\{.*"device":"Phone"/);
});

test("falling behind, catching up and drafts coming back", () => {
  const plain = { key: "captions.behind.plain" };
  const off = { key: "captions.behind.drafts_off" };
  const keeping = { key: "captions.behind.keeping_up" };
  const other = { key: "captions.gpu_full" };
  assert.deepEqual(s.behindNotice({ drafts_off: true }), off);
  assert.deepEqual(s.behindNotice({ drafts_off: "yes" }), plain);
  assert.deepEqual(s.behindNotice(undefined), plain);
  assert.deepEqual(s.noticeCaughtUp(off), keeping);
  assert.equal(s.noticeCaughtUp(plain), null);
  assert.equal(s.noticeCaughtUp(other), other);
  assert.equal(s.noticeCaughtUp(null), null);
  for (const note of [plain, off, keeping]) assert.equal(s.noticeDraftsBack(note), null, note.key);
  assert.equal(s.noticeDraftsBack(other), other);
  assert.deepEqual([plain, off, keeping, other, null].map(s.noticeWarns), [true, true, false, false, false]);
});

test("noticeAfterLine, lastingNotes and noteInMode", () => {
  const other = { key: "captions.notices.other-language" };
  assert.equal(s.noticeAfterLine(other, 4, 5), null);
  assert.equal(s.noticeAfterLine(other, 4, 4), other);
  assert.equal(s.noticeAfterLine(other, 4, "x"), other);
  const gpu = { key: "captions.gpu_full" };
  assert.equal(s.noticeAfterLine(gpu, 4, 9), gpu);
  const whisper = { key: "captions.whisper.no_device" };
  const pinned = { key: "captions.heard_language.pinned" };
  assert.deepEqual(s.lastingNotes(gpu, whisper, pinned), [whisper, pinned, gpu]);
  assert.deepEqual(s.lastingNotes(null, undefined, pinned), [pinned]);
  assert.deepEqual(s.lastingNotes({}, { key: "" }, "junk"), []);
  for (const key of Object.keys(s.MODE_ONLY_NOTES)) {
    for (const mode of ["online", "in_person", "talk"]) assert.equal(s.noteInMode({ key }, mode), null, key + " " + mode);
    assert.deepEqual(s.noteInMode({ key }, "watching"), { key });
  }
  for (const key of ["captions.gpu_full", "captions.cloud_unreachable", "captions.behind.plain", "captions.accelerator_cpu"]) {
    for (const mode of ["online", "in_person", "talk", "watching"]) assert.deepEqual(s.noteInMode({ key }, mode), { key });
  }
  assert.equal(s.noteInMode(null, "online"), null);
});

test("pauseFor, heardInput, pauseKey and idleLine", () => {
  const cases = [
    ["paused", false, { hidden: false, paused: true, key: "captions.resume" }],
    ["loading", true, { hidden: false, paused: true, key: "captions.resume" }],
    ["loading", false, { hidden: false, paused: false, key: "captions.pause" }],
    ["listening", true, { hidden: false, paused: false, key: "captions.pause" }],
    ["waiting", false, { hidden: false, paused: false, key: "captions.pause" }],
    ["permission", false, { hidden: false, paused: false, key: "captions.pause" }],
    ["stopped", false, { hidden: true, paused: false, key: "captions.pause" }],
    ["failed", true, { hidden: true, paused: false, key: "captions.pause" }],
    [undefined, false, { hidden: true, paused: false, key: "captions.pause" }],
  ];
  for (const [state, asked, want] of cases) assert.deepEqual(s.pauseFor(state, asked), want, `${state} ${asked}`);
  assert.equal(s.heardInput({ profile: "viewing", source: "mic" }), "sound");
  assert.equal(s.heardInput({ profile: "meeting", source: "mic" }), "mic");
  assert.equal(s.heardInput({ profile: "meeting", source: "system" }), "sound");
  assert.equal(s.heardInput(null), "sound");
  assert.equal(s.pauseKey("captions.pause", "sound"), "captions.pause_sound");
  assert.equal(s.pauseKey("captions.paused", "sound"), "captions.paused_sound");
  assert.equal(s.pauseKey("captions.resume", "sound"), "captions.resume");
  assert.equal(s.pauseKey("captions.pause", "mic"), "captions.pause");
  assert.equal(s.idleLine("Not listening", "cold", t), "Not listening");
  assert.equal(s.idleLine("Not listening", "ready", t), "Not listening · captions.warm.ready");
  assert.equal(s.idleLine("Not listening", "preparing", t), "Not listening · captions.warm.preparing");
  assert.equal(s.idleLine("", "ready", t), "captions.warm.ready");
});

test("keepFullText shows the tip, and the text first once the line is cut", async () => {
  const dom = new JSDOM('<!doctype html><span id="state">Listening</span>');
  const doc = dom.window.document;
  const el = doc.getElementById("state");
  let cut = false;
  Object.defineProperty(el, "scrollWidth", { get: () => (cut ? 300 : 100) });
  Object.defineProperty(el, "clientWidth", { get: () => 100 });
  s.keepFullText(el);
  assert.equal(el.hasAttribute("title"), false);
  el.title = "Microphone (USB)";
  assert.equal(el.title, "Microphone (USB)");
  assert.equal(el.getAttribute("title"), "Microphone (USB)");
  cut = true;
  dom.window.dispatchEvent(new dom.window.Event("resize"));
  assert.equal(el.getAttribute("title"), "Listening\nMicrophone (USB)");
  el.textContent = "Getting ready";
  await new Promise((resolve) => setImmediate(resolve)); // the mutation observer's turn
  assert.equal(el.getAttribute("title"), "Getting ready\nMicrophone (USB)");
  assert.equal(el.title, "Microphone (USB)", "the property still reads the page's own tip");
  el.title = "";
  assert.equal(el.getAttribute("title"), "Getting ready");
});

// ROW: the caption window's status row, enough of it for every part the row draws.
const ROW = `<div id="live-chip"><i id="dot"></i><span id="state"></span></div>
<button id="note-chip"><span></span><b></b></button><div id="note-pop"></div>
<span id="cloud" hidden></span><span id="cloud-heard" hidden></span>
<button id="pause-tool" hidden></button>
<div id="no-sound" hidden><b id="no-sound-title"></b><p id="no-sound-body"></p><button id="no-sound-fix"></button><button id="no-sound-dismiss"></button></div>
<div id="speech-held" hidden><p id="speech-held-body"></p><button id="speech-held-wait"></button><button id="speech-held-aloud"></button></div>`;

// mounted: a row over ROW with a hand-run timer, recorded commands and page hooks.
function mounted(options = {}) {
  const dom = new JSDOM("<!doctype html><body>" + ROW + "</body>");
  const doc = dom.window.document;
  const timers = new Map();
  let nextTimer = 1;
  const got = { sent: [], notices: [], whisper: [] };
  const row = s.mountStatusRow(doc, {
    t,
    has: options.has || has,
    name: (code) => ({ ko: "Korean", en: "English" })[code] || "",
    invoke: (name, args) => {
      got.sent.push([name, args]);
      return options.answers && name in options.answers ? Promise.resolve(options.answers[name]) : Promise.reject("failed");
    },
    pinnedNote: options.pinnedNote,
    inline: options.inline,
    newestId: () => options.newestId || 0,
    onNotice: (e) => got.notices.push(e.notice),
    onWhisperNote: (note) => got.whisper.push(note.key),
    setTimer: (fn, ms) => {
      timers.set(nextTimer, { fn, ms });
      return nextTimer++;
    },
    clearTimer: (id) => timers.delete(id),
  });
  const run = () => {
    for (const [id, timer] of [...timers]) {
      timers.delete(id);
      timer.fn();
    }
  };
  const $ = (id) => doc.getElementById(id);
  const chip = () => ($("note-chip").hidden ? "" : $("note-chip").querySelector("span").textContent);
  return { dom, doc, row, got, timers, run, $, chip, tip: () => $("state").title, text: () => $("state").textContent };
}

const listening = { kind: "state", state: "listening", device: "USB Mic" };

test("the state table: dot, words, tooltip, chip and pause button", () => {
  const m = mounted();
  m.row.settings({ profile: "meeting", source: "mic" });
  const cases = [
    [{ state: "loading", what: "" }, "", null, null, "captions.pause"],
    [listening, "on", "captions.listening", "USB Mic", "captions.pause"],
    [{ state: "paused" }, "", "captions.paused", "captions.paused_tip", "captions.resume"],
    [{ state: "waiting", reason: "device gone" }, "warn", "captions.waiting", "device gone", "captions.pause"],
    [{ state: "permission", denied: true, source: "mic" }, "warn", "captions.permission.denied_mic", "captions.permission.where_mic", "captions.pause"],
    [{ state: "permission", source: "system", phone: true }, "warn", "captions.permission.asking_system", "captions.permission.where_system", "captions.pause"],
    [{ state: "permission", source: "mic", phone: true }, "warn", "captions.permission.asking_mic_phone", "captions.permission.where_mic", "captions.pause"],
    [{ state: "failed", error: "engine crashed" }, "warn", "captions.stopped", "engine crashed", null],
    [{ state: "stopped" }, "", "captions.stopped_by_user", "", null],
  ];
  for (const [event, dot, words, tip, pause] of cases) {
    m.row.event(Object.assign({ kind: "state" }, event));
    const where = JSON.stringify(event);
    assert.equal(m.$("dot").classList.contains("on"), dot === "on", where);
    assert.equal(m.$("dot").classList.contains("warn"), dot === "warn", where);
    if (words !== null) assert.equal(m.text(), words, where);
    if (tip !== null) assert.equal(m.tip(), tip, where);
    assert.equal(m.$("pause-tool").hidden, pause === null, where);
    if (pause) assert.equal(m.$("pause-tool").title, pause, where);
    assert.equal(m.$("note-chip").hidden, event.state !== "listening" || !m.chip(), where);
  }
});

test("the pause button takes a press while loading and for the computer's sound names no microphone", async () => {
  const m = mounted();
  m.row.settings({ profile: "meeting", source: "system" });
  m.row.state({ kind: "state", state: "loading", what: "" });
  assert.equal(m.$("pause-tool").title, "captions.pause_sound");
  m.$("pause-tool").click();
  assert.deepEqual(m.got.sent.at(-1), ["pause", { on: true }]);
  assert.equal(m.$("pause-tool").classList.contains("paused"), true);
  assert.equal(m.$("pause-tool").title, "captions.resume");
  assert.equal(m.$("pause-tool").textContent, "captions.bar.resume");
  m.$("pause-tool").click();
  assert.deepEqual(m.got.sent.at(-1), ["pause", { on: false }], "a second click resumes before the meeting starts");
  assert.equal(m.$("pause-tool").classList.contains("paused"), false);
  m.row.pauseAsked(true);
  assert.equal(m.$("pause-tool").classList.contains("paused"), true, "a pause from the tray while loading");
  m.row.state(listening);
  assert.equal(m.$("pause-tool").classList.contains("paused"), false, "the press is forgotten at the next state");
  m.row.pauseAsked(true);
  assert.equal(m.$("pause-tool").classList.contains("paused"), false, "only loading takes it");
  await new Promise((resolve) => setImmediate(resolve));
});

// Every notice of the table: the event, the note key the chip then shows (undefined: unchanged), the tooltip
// (undefined: not checked), and the flash (null: none).
const gpu = { free_mb: 1234, needed_mb: 3500 };
const gpuTip = 'captions.gpu_tip{"free":"1.2","needed":"3.5"}';
const ROUTES = [
  [{ notice: "separation-off", slow: true, error: "too slow" }, "captions.separation_off.slow", "too slow", null],
  [{ notice: "separation-off", error: "no model" }, "captions.separation_off.failed", "no model", null],
  [{ notice: "recognition-slow", too_slow: true }, "captions.slow_recognition.too_slow", "captions.slow_recognition.too_slow_tip", null],
  [{ notice: "recognition-slow" }, "captions.slow_recognition.limited", "captions.slow_recognition.limited_tip", null],
  [Object.assign({ notice: "recognition-on-cpu" }, gpu), "captions.gpu_full", gpuTip, null],
  [Object.assign({ notice: "reverse-unheard", reason: "no-room" }, gpu), undefined, gpuTip, null],
  [{ notice: "reverse-unheard", reason: "failed", error: "could not start" }, undefined, "could not start", null],
  [{ notice: "cpu-recognition-slow" }, "captions.cpu_slow.note", undefined, null],
  [{ notice: "cpu-translation-slow" }, "captions.cpu_build.note", undefined, null],
  [{ notice: "accelerator-unavailable", wanted: "CUDA", error: "no driver", on_cpu: true }, "captions.accelerator_cpu", "CUDA: no driver", null],
  [{ notice: "accelerator-unavailable", wanted: "CUDA", error: "busy", used: "Vulkan" }, 'captions.accelerator_used{"used":"Vulkan"}', "CUDA: busy", null],
  [{ notice: "cloud-unavailable", reason: "no key" }, "captions.cloud_unavailable", "no key", null],
  [{ notice: "cloud-unreachable" }, "captions.cloud_unreachable", undefined, null],
  [{ notice: "cloud-restored" }, "", undefined, null],
  [{ notice: "no-cuda-build" }, "captions.no_cuda", undefined, null],
  [{ notice: "no-microphone" }, undefined, undefined, 'setup.sound.no_mic{"device":"common.this_pc"}'],
  [{ notice: "file-captions-busy" }, undefined, undefined, "captions.file.busy"],
  [Object.assign({ notice: "mode-refused" }, gpu), undefined, gpuTip, "captions.mode_refused"],
  [{ notice: "korean-offer" }, "captions.english_only", undefined, null],
  [{ notice: "app-audio", denied: true, app: "Zoom" }, 'captions.app_audio.denied{"app":"Zoom"}', undefined, null],
  [{ notice: "app-audio", app: "Zoom" }, 'captions.app_audio.missing{"app":"Zoom"}', undefined, null],
  [{ notice: "language-detected", language: "ko" }, 'captions.language_heard{"language":"Korean"}', undefined, null],
  [{ notice: "language-detected", language: "xx" }, 'captions.language_heard{"language":"xx"}', undefined, null],
  [{ notice: "falling-behind", drafts_off: true }, "captions.behind.drafts_off", undefined, null],
  [{ notice: "falling-behind" }, "captions.behind.plain", undefined, null],
  [{ notice: "translation-speed", tier: "slow", tokens_per_second: 4.4, offer_cloud: true }, "captions.speed.slow", 'captions.speed.slow_tip{"speed":"4 tok/s"}\ncaptions.speed.cloud', "captions.speed.cloud"],
  [{ notice: "translation-speed", tier: "slow", tokens_per_second: 4 }, "captions.speed.slow", 'captions.speed.slow_tip{"speed":"4 tok/s"}', null],
  [{ notice: "translation-speed", tier: "delayed" }, undefined, undefined, "captions.speed.delayed"],
  [{ notice: "translation-speed", tier: "slow", settled: false }, undefined, undefined, null],
  [{ notice: "recognition-skipped" }, "captions.notices.recognition-skipped", undefined, null],
  [{ notice: "audio-dropped" }, "captions.notices.audio-dropped", undefined, null],
  [{ notice: "translation-unavailable" }, "captions.notices.translation-unavailable", undefined, null],
  [{ notice: "translation-restored" }, "", undefined, "captions.notices.translation-restored"],
  [{ notice: "screen-unavailable" }, "captions.notices.screen-unavailable", undefined, null],
  [{ notice: "made-up-notice" }, undefined, undefined, null],
  [{}, undefined, undefined, null],
  [{ notice: 42 }, undefined, undefined, null],
];

test("every notice reaches the row: its note, its tooltip and its flash", () => {
  for (const [fields, key, tip, flash] of ROUTES) {
    const m = mounted();
    m.row.settings({ profile: "meeting", source: "mic", translation: "cloud" });
    m.row.state(listening);
    m.row.notice({ kind: "notice", notice: "no-cuda-build" }); // a note that stands before
    const where = JSON.stringify(fields);
    const before = m.chip();
    m.row.event(Object.assign({ kind: "notice" }, fields));
    if (flash !== null) {
      assert.equal(m.text(), flash, where);
      m.run();
    }
    assert.equal(m.text(), "captions.listening", where + ": the line is back after the flash");
    if (key !== undefined) assert.equal(m.chip(), key, where);
    else assert.equal(m.chip(), before, where + ": the note stays");
    if (tip !== undefined) assert.equal(m.tip(), tip, where);
    assert.equal(m.got.notices.at(-1), fields.notice, where + ": the page hears it too");
  }
});

// The room's head bar has no notes chip: the notice stands on the line itself, drawn again by every notice.
test("on a page that writes the notice on its line, every notice redraws the line; a flash stays its 4 s", () => {
  for (const [fields, key, , flash] of ROUTES) {
    const m = mounted({ inline: true });
    m.row.settings({ profile: "meeting", source: "mic", translation: "cloud" });
    m.row.state(listening);
    m.row.notice({ kind: "notice", notice: "no-cuda-build" });
    assert.equal(m.text(), "captions.listening · captions.no_cuda");
    const where = JSON.stringify(fields);
    const before = m.text();
    m.row.event(Object.assign({ kind: "notice" }, fields));
    if (flash !== null) {
      assert.equal(m.text(), flash, where + ": the flash shows");
      m.run();
    }
    if (key === undefined) assert.equal(m.text(), before, where + ": the note stays");
    else if (key === "") assert.equal(m.text(), "captions.listening", where + ": the note goes");
    else assert.equal(m.text(), "captions.listening · " + key, where);
  }
});

test("a card's fix clears its own lasting note and no other", () => {
  const m = mounted();
  m.row.state(listening);
  m.row.event({ kind: "notice", notice: "cpu-recognition-slow" });
  m.row.clearNotice("captions.cpu_build.note");
  assert.equal(m.chip(), "captions.cpu_slow.note");
  m.row.clearNotice("captions.cpu_slow.note");
  assert.equal(m.chip(), "");
});

test("a notice under captions.notices with a long form takes it as tooltip; the next one without brings the lines back", () => {
  const packs = { "captions.notices.audio-dropped": 1, "captions.notice_tips.audio-dropped": 1, "captions.notices.recognition-skipped": 1 };
  const m = mounted({ has: (key) => key in packs });
  m.row.state(listening);
  m.row.notice({ kind: "notice", notice: "audio-dropped" });
  assert.equal(m.chip(), "captions.notices.audio-dropped");
  assert.equal(m.tip(), "captions.notice_tips.audio-dropped");
  m.row.notice({ kind: "notice", notice: "recognition-skipped" });
  assert.equal(m.tip(), "USB Mic");
  m.row.notice({ kind: "notice", notice: "translation-warming" });
  assert.equal(m.chip(), "captions.notices.recognition-skipped", "a notice the packs lack changes nothing");
});

test("the cloud mark follows the captions' language: hidden with same-language captions, shown in a talk, which is always translated", () => {
  const cases = [
    [{ translation: "cloud" }, true],
    [{ translation: "cloud", caption_language: "same", profile: "meeting" }, false],
    [{ translation: "cloud", caption_language: "same", profile: "viewing" }, false],
    [{ translation: "cloud", caption_language: "same", profile: "talk" }, true],
    [{ translation: "device", profile: "talk" }, false],
  ];
  for (const [settings, shown] of cases) {
    const m = mounted();
    m.row.settings(settings);
    m.row.state(listening);
    assert.equal(m.$("cloud").hidden, !shown, JSON.stringify(settings));
  }
});

test("the server marks and the dot's tooltip", () => {
  const m = mounted();
  m.row.settings({ translation: "cloud" });
  m.row.state(listening);
  assert.equal(m.$("cloud").hidden, false);
  assert.equal(m.$("dot").title, "captions.listening_where.cloud");
  m.row.line({ kind: "line", id: 1, target: "안녕", via: "device", lang: { source: "en", target: "ko" } });
  assert.equal(m.$("cloud").classList.contains("paused"), true);
  assert.equal(m.$("cloud").title, "captions.cloud_device_tip");
  assert.equal(m.$("dot").title, "captions.listening_where.local");
  m.row.notice({ kind: "notice", notice: "translation-speed", tier: "real-time" });
  assert.equal(m.$("cloud").title, "captions.cloud_device_tip", "the first measurement keeps who translated");
  m.row.notice({ kind: "notice", notice: "translation-speed", tier: "delayed" });
  assert.equal(m.$("cloud").classList.contains("paused"), false, "the device's side changed: the mark starts over");
  m.row.notice({ kind: "notice", notice: "cloud-unreachable" });
  assert.equal(m.$("cloud").title, "captions.cloud_paused_tip");
  m.row.notice({ kind: "notice", notice: "cloud-restored" });
  assert.equal(m.$("cloud").title, "captions.cloud_tip");
  m.row.notice({ kind: "notice", notice: "recognition-in-cloud" });
  assert.equal(m.$("cloud-heard").hidden, false);
  assert.equal(m.$("dot").title, "captions.listening_where.recognition_cloud");
  m.row.notice({ kind: "notice", notice: "recognition-on-device", reason: "offline" });
  assert.equal(m.$("cloud-heard").hidden, true);
  assert.equal(m.chip(), "captions.recognition_on_device");
  assert.equal(m.tip(), "offline");
  m.row.notice({ kind: "notice", notice: "recognition-in-cloud" });
  assert.equal(m.chip(), "", "back in the cloud, the on-device note goes");
  m.row.state({ kind: "state", state: "loading", what: "speech recognition" });
  assert.equal(m.$("cloud-heard").hidden, true, "a new run forgets the audio sent");
  m.row.settings({ translation: "cloud", caption_language: "same" });
  assert.equal(m.$("cloud").hidden, true);
});

test("the tooltip lines while listening, and what a state clears", () => {
  const m = mounted();
  m.row.settings({ whisper: true });
  m.row.state(listening);
  m.row.notice({ kind: "notice", notice: "recognition-on", accelerator: "CUDA" });
  m.row.notice({ kind: "notice", notice: "translation-ready", device: "RTX", model: "", fallback: { reason: "in-app-off" } });
  m.row.notice({ kind: "notice", notice: "whisper-unavailable", reason: "whisper-device-busy", error: "held by Teams" });
  assert.equal(
    m.tip(),
    [
      "USB Mic",
      'captions.accelerator_used{"used":"CUDA"}',
      'captions.translation_on{"device":"RTX"}',
      "captions.translation_model_base",
      'captions.translation_separate_because{"reason":"captions.fallback.in-app-off"}',
      'captions.whisper.device_busy_tip{"error":"held by Teams"}',
      "held by Teams",
    ].join("\n")
  );
  assert.equal(m.chip(), 'captions.whisper.device_busy{"error":"held by Teams"}');
  assert.deepEqual(m.got.whisper, ["captions.whisper.device_busy"]);
  m.row.notice({ kind: "notice", notice: "no-cuda-build" });
  assert.equal(m.$("note-pop").children.length, 2, "a later notice never hides the earphone note");
  m.row.state({ kind: "state", state: "loading", what: "translation model" });
  m.row.state(Object.assign({}, listening, { device: "" }));
  assert.equal(m.tip(), 'captions.accelerator_used{"used":"CUDA"}\ncaptions.whisper.device_busy_tip{"error":"held by Teams"}\nheld by Teams', "the translation model's step keeps where recognition runs");
  m.row.settings({ whisper: false });
  assert.equal(m.chip(), "captions.no_cuda", "the voice off, its note goes");
});

test("the earphone voice's missing voice, only while a voice reads", () => {
  const m = mounted();
  m.row.state(listening);
  const noVoice = { kind: "notice", notice: "whisper-unavailable", reason: "whisper-no-voice", language: "ko", bundled: true };
  m.row.notice(noVoice);
  assert.equal(m.chip(), "", "no voice reads: no note");
  m.row.settings({ profile: "viewing", viewing_dub: true });
  m.row.notice(noVoice);
  assert.equal(m.chip(), 'captions.whisper.no_voice{"language":"Korean"}');
  assert.equal(m.row.values().whisperNote.download, true);
  assert.match(m.tip(), /captions\.whisper\.no_voice_bundled_tip/);
  m.row.notice({ kind: "notice", notice: "whisper-no-local-voice", language: "en" });
  assert.equal(m.chip(), 'captions.whisper.no_local_voice{"language":"English"}');
  m.row.event({ kind: "offer-whisper" });
  assert.equal(m.chip(), "");
  m.row.notice({ kind: "notice", notice: "whisper-unavailable", reason: "dub-unsupported" });
  assert.equal(m.chip(), "captions.whisper.dub_unsupported");
  assert.equal(m.tip(), "dub-unsupported");
  m.row.mode("online");
  assert.equal(m.chip(), "", "a watching-only note goes with the switch");
});

test("the flash puts back the state; a state written meanwhile stays; two flashes end on the state", () => {
  const m = mounted();
  m.row.state(listening);
  m.row.flash("Copied");
  m.row.flash("Saved");
  assert.equal(m.timers.size, 1, "one timer");
  assert.equal([...m.timers.values()][0].ms, 4000);
  m.run();
  assert.equal(m.text(), "captions.listening");
  m.row.flash("Copied");
  m.row.state({ kind: "state", state: "paused" });
  m.run();
  assert.equal(m.text(), "captions.paused_sound");
});

test("a lasting note ends the running flash: a failure never stands beside \"Translation is back\"", () => {
  const m = mounted();
  m.row.state(listening);
  m.row.notice({ kind: "notice", notice: "translation-restored" });
  assert.equal(m.text(), "captions.notices.translation-restored");
  m.row.notice({ kind: "notice", notice: "cloud-unreachable" });
  assert.equal(m.text(), "captions.listening", "the flash ended with the failure");
  assert.equal(m.chip(), "captions.cloud_unreachable");
  assert.equal(m.timers.size, 0, "its timer went with it");
  m.row.notice({ kind: "notice", notice: "translation-speed", tier: "slow", tokens_per_second: 4, offer_cloud: true });
  assert.equal(m.text(), "captions.speed.cloud", "a note's own flash still shows");
});

test("the crash note flashes once per page life, after the event", () => {
  const m = mounted();
  m.row.state(listening);
  const ready = { kind: "notice", notice: "translation-ready", model: "", fallback: { reason: "crashed-last-time" } };
  m.row.notice(ready);
  assert.equal(m.text(), "captions.listening", "queued behind the current event");
  m.run();
  assert.equal(m.text(), "captions.fallback_crash_note");
  m.run();
  m.row.notice(ready);
  assert.equal(m.timers.size, 0);
});

test("the other-language note ends with a newer sentence's line", () => {
  const m = mounted({ newestId: 4 });
  m.row.state(listening);
  m.row.notice({ kind: "notice", notice: "other-language" });
  assert.equal(m.chip(), "captions.notices.other-language");
  m.row.line({ kind: "line", id: 4 });
  assert.equal(m.chip(), "captions.notices.other-language");
  m.row.line({ kind: "line", id: 5 });
  assert.equal(m.chip(), "");
});

test("the cards: no sound names the device; their buttons close them and ask the program", async () => {
  const m = mounted();
  m.row.state(Object.assign({}, listening, { device: "recording" }));
  m.row.notice({ kind: "notice", notice: "no-sound", silent: true, seconds: 9 });
  assert.equal(m.$("no-sound").hidden, false);
  assert.equal(m.$("no-sound-title").textContent, 'captions.no_sound.title_device{"device":"captions.device_recording"}');
  assert.equal(m.$("no-sound-body").textContent, 'captions.no_sound.body{"seconds":9}');
  m.$("no-sound-fix").click();
  assert.equal(m.$("no-sound").hidden, true);
  assert.deepEqual(m.got.sent.at(-1), ["open_window", { label: "settings", page: "general--device" }]);
  m.row.notice({ kind: "notice", notice: "no-sound", silent: true });
  m.row.state({ kind: "state", state: "paused" });
  assert.equal(m.$("no-sound").hidden, true, "the card goes outside listening");
  m.row.notice({ kind: "notice", notice: "speech-held", held: true, device: "Phone" });
  assert.equal(m.$("speech-held").hidden, false);
  m.$("speech-held-aloud").click();
  assert.equal(m.$("speech-held").hidden, true);
  assert.deepEqual(m.got.sent.at(-1), ["whisper_play_aloud", undefined]);
  m.row.notice({ kind: "notice", notice: "speech-held", held: true });
  assert.equal(m.$("speech-held-body").textContent, "captions.speech_held.body_unnamed");
  m.row.state({ kind: "state", state: "stopped" });
  assert.equal(m.$("speech-held").hidden, true);
  await new Promise((resolve) => setImmediate(resolve)); // the failed commands are swallowed
});

test("the idle line follows the kept models; a failed warm_state keeps what it had", async () => {
  const m = mounted({ answers: { warm_state: "ready" } });
  await m.row.idle(true);
  assert.equal(m.text(), "captions.auto_waiting · captions.warm.ready");
  m.row.event({ kind: "warm", state: "preparing" });
  assert.equal(m.text(), "captions.auto_waiting · captions.warm.preparing");
  const failing = mounted();
  await failing.row.idle(false);
  assert.equal(failing.text(), "captions.stopped_by_user");
});

test("system warnings become the note only when none stands", () => {
  const m = mounted();
  m.row.state(listening);
  m.row.systemCheck([{ kind: "low_ram", gb: 8, text: "8 GB" }, { kind: "low_disk", gb: 3, text: "3 GB free" }]);
  assert.equal(m.chip(), 'system.low_ram{"gb":8}');
  assert.equal(m.tip(), "8 GB\n3 GB free");
  m.row.systemCheck([{ kind: "low_disk", gb: 3 }]);
  assert.equal(m.chip(), 'system.low_ram{"gb":8}');
  const other = mounted();
  other.row.systemCheck([{ kind: "<b>unknown</b>" }, null, "junk"]);
  assert.equal(other.row.values().notice, null);
});

test("hostile names and error texts reach tooltips and cards as text, never as markup", () => {
  const evil = '<img src=x onerror="alert(1)"><b>x</b>';
  const m = mounted();
  m.row.settings({ whisper: true });
  m.row.state(Object.assign({}, listening, { device: evil }));
  m.row.notice({ kind: "notice", notice: "app-audio", app: evil });
  m.row.notice({ kind: "notice", notice: "separation-off", error: evil });
  m.row.notice({ kind: "notice", notice: "whisper-unavailable", reason: "whisper-no-device", error: evil });
  m.row.notice({ kind: "notice", notice: "no-sound", silent: true });
  m.row.notice({ kind: "notice", notice: "speech-held", held: true, device: evil });
  m.row.state({ kind: "state", state: "waiting", reason: evil });
  m.row.state({ kind: "state", state: "failed", error: evil });
  assert.equal(m.doc.querySelectorAll("img, b:not(#no-sound-title):not(#note-chip b)").length, 0);
  assert.ok(m.$("speech-held-body").textContent.includes("<img src=x"));
  assert.equal(m.tip(), evil);
});

test("the row's scripts load as the page loads them, and the row mounts over their globals", () => {
  const run = loadPage("index.html", { through: "captions/live-status.js", body: ROW });
  assert.deepEqual(run.errors, []);
  const state = run.document.getElementById("state");
  state.title = "Microphone (USB)";
  assert.equal(state.getAttribute("title"), "Microphone (USB)", "the state line keeps its full text from load on");
  const row = run.window.eval("mountStatusRow(document, { t, has, invoke: () => Promise.resolve(null), name: () => '', newestId: () => -1, setTimer: () => 0, clearTimer: () => {} })");
  row.event({ kind: "state", state: "listening", device: "USB Mic" });
  row.event({ kind: "notice", notice: "falling-behind", drafts_off: true });
  assert.equal(run.document.querySelector("#note-chip span").textContent, "captions.behind.drafts_off");
  assert.equal(run.document.getElementById("dot").title, "captions.listening_where.local");
  assert.deepEqual(run.errors, []);
});
