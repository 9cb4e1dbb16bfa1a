// The room window's page in jsdom with the English pack, a recorded bridge and a hand-run clock: start-up, the
// engine's states and notices on the head bar, Pause during loading, flashes over flashes, failures and their
// buttons, the ⋯ menu, closing, full screen, the settings event, the end of a meeting, and outside texts kept
// as text.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { settle, closePages } = require("../../testing/page.js");
const { openRoom, EN } = require("./testing/room-page.js");
test.after(closePages);

const LISTENING = { kind: "state", state: "listening", languages: { source: "en", target: "ko" }, device: "USB Mic" };
const en = (path) => path.split(".").reduce((o, k) => o[k], EN);

test("start-up asks in order, starts when nothing holds it, and shows the pair and the privacy line", async () => {
  const p = await openRoom();
  const names = p.names();
  const order = ["get_settings", "term_meanings", "caption_sample", "wait_for_speech", "start"];
  const at = order.map((n) => names.indexOf(n));
  assert.ok(at.every((i, k) => i >= 0 && (k === 0 || i > at[k - 1])), names.join(","));
  assert.ok(Object.keys(p.got.listeners).indexOf("engine") >= 0);
  assert.ok(names.indexOf("wait_for_speech") > names.lastIndexOf("caption_sample"));
  assert.equal(p.text("english"), "EN");
  assert.equal(p.el("english").title, "Original speech (English)");
  assert.equal(p.text("privacy"), en("room.privacy.sound") + " " + en("room.privacy.gone"));
  assert.equal(p.text("state"), en("captions.ready.title"));
  assert.equal(p.win.document.documentElement.style.getPropertyValue("--now"), "44px");
  assert.deepEqual(p.got.errors, []);
});

test("the pair chip names the language heard alone while the captions are shown as heard", async () => {
  const cases = [
    // [as_heard, the chip]
    [false, en("room.live.pair").replace("{from}", en("room.live.auto")).replace("{to}", "Korean")],
    [true, "English"],
  ];
  for (const [asHeard, chip] of cases) {
    const p = await openRoom();
    p.send({ ...LISTENING, languages: { source: "en", target: "ko", as_heard: asHeard } });
    assert.equal(p.text("live-pair"), chip, "as_heard " + asHeard);
  }
});

test("what holds the start: waiting for speech, a hold, a kept value, a resume, a sample", async () => {
  const cases = [
    // [options, starts, status line, idleNow]
    [{ answers: { wait_for_speech: true } }, 0, en("captions.auto_waiting"), "wait"],
    [{ answers: { mode_state: { hold: true } } }, 0, en("captions.stopped_by_user"), "hold"],
    [{ answers: { wait_for_speech: true }, store: { "tavro-reload-idle": "hold" } }, 0, en("captions.stopped_by_user"), "hold"],
    [{ answers: { mode_state: { hold: true, resume: true } } }, 1, en("captions.ready.title"), ""],
    [{ answers: { caption_sample: "idle" } }, 0, "", ""],
    [{ answers: { caption_sample: "show" } }, 0, en("captions.sample"), ""],
  ];
  for (const [options, starts, line, idle] of cases) {
    const p = await openRoom(options);
    const why = JSON.stringify(options);
    assert.equal(p.sent("start").length, starts, why);
    assert.equal(p.text("state"), line, why);
    assert.equal(p.room().idleNow, idle, why);
    if (options.answers.caption_sample) assert.equal(p.sent("wait_for_speech").length, 0, why);
  }
  const warm = await openRoom({ answers: { wait_for_speech: true, warm_state: "ready" } });
  await settle();
  assert.equal(warm.text("state"), en("captions.auto_waiting") + " · " + en("captions.warm.ready"));
  warm.send({ kind: "warm", state: "preparing" });
  assert.equal(warm.text("state"), en("captions.auto_waiting") + " · " + en("captions.warm.preparing"));
});

test("loading steps: the bar and the warm-up, the run info the second recognizer keeps", async () => {
  const p = await openRoom();
  p.send({ kind: "state", state: "loading", what: "translation model" });
  assert.equal(p.text("state"), en("captions.ready.title") + " · " + en("captions.ready.translation"));
  assert.equal(p.el("ready-bar").hidden, false);
  assert.equal(p.el("warmup").hidden, false);
  p.send({ kind: "state", state: "loading", what: "speech recognition" });
  p.send(LISTENING);
  p.send({ kind: "notice", notice: "recognition-on", accelerator: "CUDA" });
  p.send({ kind: "notice", notice: "translation-ready", device: "RTX 4060", model: "", fallback: null });
  const lines = p.el("state").title.split("\n");
  assert.ok(lines.includes("USB Mic") && lines.some((l) => l.includes("CUDA")) && lines.some((l) => l.includes("RTX 4060")), lines.join("|"));
  assert.equal(p.el("ready-bar").hidden, true, "a state other than loading takes the bar away");

  const steps = [
    ["reverse speech recognition", true, "keeps the tooltip's lines"],
    ["speech recognition", false, "clears them and starts a new run"],
  ];
  for (const [what, kept, why] of steps) {
    p.send({ kind: "state", state: "loading", what });
    p.send(LISTENING);
    const tip = p.el("state").title;
    assert.equal(tip.includes("CUDA"), kept, why);
    assert.equal(tip.includes("RTX 4060"), kept, why);
    if (!kept) {
      p.send({ kind: "notice", notice: "recognition-on", accelerator: "CUDA" });
      p.send({ kind: "notice", notice: "translation-ready", device: "RTX 4060", model: "" });
    }
  }
  const asked = p.sent("ask").length;
  assert.equal(asked, 0);
});

test("Pause while loading shows Resume at once; a second press resumes; the engine then leads", async () => {
  const p = await openRoom();
  p.send({ kind: "state", state: "loading", what: "speech recognition" });
  const pause = p.el("pause-tool");
  assert.equal(pause.hidden, false);
  assert.equal(pause.title, en("captions.pause"));
  pause.click();
  assert.deepEqual(p.sent("pause").at(-1), { on: true });
  assert.equal(pause.title, en("captions.resume"), "Resume from the click on");
  pause.click();
  assert.deepEqual(p.sent("pause").at(-1), { on: false });
  assert.equal(pause.title, en("captions.pause"));
  pause.click();
  p.fire("pause-asked", false);
  assert.equal(pause.title, en("captions.pause"), "a pause asked elsewhere is followed while loading");
  p.send(LISTENING);
  assert.equal(pause.title, en("captions.pause"));
  p.send({ kind: "state", state: "paused", source: "mic" });
  assert.equal(pause.title, en("captions.resume"));
  assert.equal(p.text("state"), en("captions.paused"));
  for (const state of ["waiting", "permission"]) {
    p.send({ kind: "state", state, source: "mic" });
    assert.equal(pause.hidden, false, state + " keeps Pause");
    assert.ok(p.el("dot").classList.contains("warn"), state + " warns");
  }
  p.send({ kind: "state", state: "failed" });
  assert.equal(pause.hidden, true);
});

test("notices on the status line: falling behind, caught up, drafts back, translation back", async () => {
  const p = await openRoom();
  p.send(LISTENING);
  const dot = p.el("dot");
  const listening = en("captions.listening");
  const steps = [
    [{ notice: "falling-behind", drafts_off: true }, listening + " · " + en("captions.behind.drafts_off"), true],
    [{ notice: "caught-up" }, listening + " · " + en("captions.behind.keeping_up"), false],
    [{ notice: "drafts-back" }, listening, false],
    [{ notice: "falling-behind" }, listening + " · " + en("captions.behind.plain"), true],
    [{ notice: "caught-up" }, listening, false],
    [{ notice: "translation-unavailable" }, listening + " · " + en("captions.notices.translation-unavailable"), false],
  ];
  for (const [n, line, warns] of steps) {
    p.send(Object.assign({ kind: "notice" }, n));
    assert.equal(p.text("state"), line, JSON.stringify(n));
    assert.equal(dot.classList.contains("warn"), warns, JSON.stringify(n));
    assert.equal(dot.classList.contains("on"), !warns, JSON.stringify(n));
  }
  assert.equal(p.room().untranslated, true);
  p.send({ kind: "notice", notice: "translation-restored" });
  assert.equal(p.room().untranslated, false);
  assert.equal(p.text("state"), en("captions.notices.translation-restored"), "flashed");
  p.tick(4000);
  assert.equal(p.text("state"), listening, "the notice went with it");
  p.send({ kind: "notice", notice: "no-such-notice" });
  assert.equal(p.text("state"), listening, "a word the pack lacks shows nothing");
});

test("flashes over flashes come back to what stood before the first, or to a state written between", async () => {
  const p = await openRoom();
  p.send(LISTENING);
  const flash = (text) => p.win.eval("flash")(text);
  flash("Translating this line again…");
  p.tick(1000);
  flash("Translated this line again");
  p.tick(3999);
  assert.equal(p.text("state"), "Translated this line again");
  p.tick(1);
  assert.equal(p.text("state"), en("captions.listening"));

  flash("one");
  p.send({ kind: "state", state: "paused", source: "mic" });
  p.tick(4000);
  assert.equal(p.text("state"), en("captions.paused"), "a state written meanwhile stays");
  flash("one");
  p.tick(1000);
  p.send({ kind: "state", state: "waiting" });
  flash("two");
  p.tick(4000);
  assert.equal(p.text("state"), en("captions.waiting"), "a flash over a flash with a state between comes back to it");
});

test("mode-refused flashes and puts the GPU memory in the tooltip with one decimal", async () => {
  const p = await openRoom();
  p.send(LISTENING);
  p.send({ kind: "notice", notice: "mode-refused", free_mb: 1234, needed_mb: 5600 });
  assert.equal(p.text("state"), en("captions.mode_refused"));
  assert.equal(p.el("state").title, "GPU memory: 1.2 GB free, 5.6 GB needed");
  p.tick(4000);
  assert.equal(p.text("state"), en("captions.listening"));
});

test("failures: models missing offers Set up, any other Try again, which reloads first and then starts", async () => {
  const p = await openRoom();
  p.send({ kind: "state", state: "failed", code: "models-missing", error: "no model" });
  assert.equal(p.text("state"), en("captions.stopped"));
  assert.equal(p.el("state").title, "no model");
  assert.equal(p.el("pending").querySelector(".act").textContent, en("captions.set_up"));
  p.el("pending").querySelector(".act").click();
  assert.deepEqual(p.sent("open_window").at(-1), { label: "setup" });

  p.send({ kind: "state", state: "failed", code: "engine", recognizer: "<b>Whisper</b>", error: "<img src=x onerror=alert(1)>" });
  const msg = p.el("pending").querySelector(".msg");
  assert.equal(msg.textContent, en("captions.error.recognizer"), "neither the recognizer's name nor its error in the sentence");
  assert.equal(p.el("state").title, "<img src=x onerror=alert(1)>", "the error stays in the tooltip, as text");
  assert.equal(p.el("pending").querySelector("img, b"), null, "outside texts stay text");
  assert.equal(p.el("pending").querySelector(".act").textContent, en("captions.retry"));
  const starts = p.sent("start").length;
  p.el("pending").querySelector(".act").click();
  assert.equal(p.got.reloads, 1, "a fresh page starts the new meeting");
  assert.equal(p.win.sessionStorage.getItem("tavro-new-meeting"), "1");
  assert.equal(p.sent("start").length, starts);
  p.send({ kind: "state", state: "failed", code: "engine" });
  assert.equal(p.el("pending").querySelector(".msg").textContent, en("captions.error.engine"));

  const again = await openRoom({ store: { "tavro-new-meeting": "1" }, answers: { mode_state: { hold: true } } });
  assert.equal(again.sent("start").length, 1, "the reloaded page starts the meeting on load");
  assert.equal(again.win.sessionStorage.getItem("tavro-new-meeting"), null);
  again.send(LISTENING);
  assert.equal(again.el("pending").querySelector(".act"), null, "listening takes the failure's message away");

  const touch = await openRoom({ coarse: true });
  touch.send({ kind: "state", state: "failed", error: "device <gone>" });
  assert.equal(touch.el("pending").querySelector(".why").textContent, "device <gone>");
});

test("a page held idle says listening stopped and offers to listen again, which starts here", async () => {
  const p = await openRoom({ answers: { mode_state: { hold: true } } });
  assert.equal(p.sent("start").length, 0, "nothing starts by itself");
  const pending = p.el("pending");
  assert.deepEqual([pending.querySelector(".msg").textContent, pending.querySelector(".act").textContent], [en("captions.stopped_by_user"), en("tray.start")]);
  pending.querySelector(".act").click();
  await settle();
  assert.equal(p.sent("start").length, 1);
  assert.equal(p.got.reloads || 0, 0, "a stopped page starts in place");
  p.send(LISTENING);
  assert.equal(pending.querySelector(".act"), null, "listening takes the offer away");
});

test("the CPU notices' messages under the flow and their buttons", async () => {
  const p = await openRoom();
  p.send(LISTENING);
  p.send({ kind: "notice", notice: "cpu-recognition-slow" });
  assert.equal(p.text("state"), en("captions.listening") + " · " + en("captions.cpu_slow.note"));
  p.el("pending").querySelector(".act").click();
  assert.deepEqual(p.sent("save_settings").at(-1), { patch: { accelerator: "auto" } });
  assert.equal(p.el("pending").hidden, true);
  assert.equal(p.text("state"), en("captions.listening"), "the fix clears the note");
  p.send({ kind: "notice", notice: "cpu-translation-slow" });
  p.el("pending").querySelector(".act").click();
  assert.ok(p.names().includes("open_setup_models"));
  p.send({ kind: "notice", notice: "speakers-unavailable" });
  assert.equal(p.el("voices").title, en("captions.speakers.unavailable"));
  p.send({ kind: "notice", notice: "no-microphone" });
  assert.ok(p.text("state").includes("this PC"), p.text("state"));
  p.tick(4000);
  const connected = [
    [{ notice: "connected", pc: "Mina's <b>PC</b>" }, "Connected to Mina's <b>PC</b>"],
    [{ notice: "connected-dropped" }, "The connection to your computer dropped — trying again"],
  ];
  for (const [n, words] of connected) {
    p.send(Object.assign({ kind: "notice" }, n));
    assert.equal(p.text("state"), en("captions.listening") + " · " + words, JSON.stringify(n));
  }
  assert.equal(p.el("state").querySelector("b"), null);
});

test("Sending audio shows from recognition in the cloud until on the device, a new run or a failure", async () => {
  const p = await openRoom();
  const heard = p.el("cloud-heard");
  const steps = [
    [{ kind: "notice", notice: "recognition-in-cloud" }, false],
    [{ kind: "notice", notice: "recognition-on-device" }, true],
    [{ kind: "notice", notice: "recognition-in-cloud" }, false],
    [{ kind: "state", state: "loading", what: "reverse speech recognition" }, false],
    [{ kind: "state", state: "loading", what: "speech recognition" }, true],
    [{ kind: "notice", notice: "recognition-in-cloud" }, false],
    [{ kind: "state", state: "failed" }, true],
  ];
  p.send(LISTENING);
  for (const [e, hidden] of steps) {
    p.send(e);
    assert.equal(heard.hidden, hidden, JSON.stringify(e));
  }
});

test("the ⋯ menu: its groups, Speaker labels only once offered, Settings and the rehearsal at its foot", async () => {
  const p = await openRoom();
  const openMenu = async () => {
    p.el("more-tool").click();
    await settle();
    return [...p.el("more-menu").querySelectorAll('[role^="menuitem"]')].map((b) => b.dataset.src || b.dataset.act);
  };
  let rows = await openMenu();
  assert.deepEqual(rows, ["mark-tool", "english", "face-tool", "share-tool", "smaller", "settings", "rehearsal"]);
  p.key("Escape", { target: p.el("more-menu").querySelector('[role^="menuitem"]') });
  await settle();
  p.send({ kind: "offer-speakers" });
  rows = await openMenu();
  assert.deepEqual(rows.slice(0, 3), ["mark-tool", "english", "voices"]);
  p.win.eval("room").face = true;
  p.key("Escape", { target: p.el("more-menu").querySelector('[role^="menuitem"]') });
  await settle();
  rows = await openMenu();
  assert.deepEqual(rows, ["mark-tool", "face-tool", "settings", "rehearsal"], "face to face keeps only the mark and its own tools");
  const head = [...p.el("tools").children].filter((b) => b.tagName === "BUTTON");
  assert.deepEqual(head.map((b) => b.id), ["pause-tool", "more-tool", "close"], "the head bar's controls beside the mode pill");
});

test("the EN and smaller-window tools save their settings", async () => {
  const p = await openRoom({ settings: { show_english: true } });
  assert.ok(p.win.document.documentElement.classList.contains("english"));
  p.el("english").click();
  p.el("smaller").click();
  p.el("settings").click();
  await settle();
  assert.deepEqual(p.sent("save_settings").slice(-2), [{ patch: { show_english: false } }, { patch: { room_view: false } }]);
  assert.deepEqual(p.sent("open_window").at(-1), { label: "settings" });
});

test("close: hides at once while stopped, failed or watching; asks while listening, and Keep leaves all", async () => {
  const cases = [
    ["stopped", {}, false],
    ["failed", {}, false],
    ["listening", { profile: "viewing" }, false],
    ["listening", {}, true],
  ];
  for (const [state, settings, asks] of cases) {
    const p = await openRoom({ settings });
    if (state === "stopped") p.room().engineState = "stopped";
    else p.send({ kind: "state", state });
    const hides = p.sent("hide_captions").length;
    p.el("close").click();
    await settle();
    const modal = p.doc.querySelector("dialog.app-modal");
    const why = state + JSON.stringify(settings);
    assert.equal(!!modal, asks, why);
    if (!asks) {
      assert.equal(p.sent("hide_captions").length, hides + 1, why);
      continue;
    }
    assert.equal(modal.querySelector(".app-modal-title").textContent, en("phone.stop.title"));
    p.key("Escape", { target: modal });
    await settle();
    assert.equal(p.got.fullscreen, true, "the modal's Escape does not leave full screen");
    modal.querySelector('[data-choice="keep"]').click();
    await settle();
    assert.equal(p.sent("hide_captions").length, hides, "Keep listening hides nothing");
    assert.equal(p.text("state"), en("captions.listening"));
    p.fire("close-asked", "captions");
    await settle();
    assert.equal(p.doc.querySelector("dialog.app-modal"), null, "another window's close is not this one's");
    p.fire("close-asked", "room");
    await settle();
    p.doc.querySelector('dialog.app-modal [data-choice="end"]').click();
    await settle();
    assert.equal(p.sent("hide_captions").length, hides + 1, "End meeting hides the window");
  }
});

test("full screen: Escape and F11 toggle it, except an Escape the menu used; a refusal changes nothing", async () => {
  const p = await openRoom();
  const root = p.win.document.documentElement;
  assert.equal(root.classList.contains("windowed"), false);
  p.el("more-tool").click();
  await settle();
  p.key("Escape", { target: p.el("more-menu").querySelector('[role^="menuitem"]') });
  await settle();
  assert.equal(p.el("more-menu").hidden, true);
  assert.equal(p.got.fullscreen, true, "the menu's Escape does not leave full screen");
  p.key("Escape");
  await settle();
  assert.equal(p.got.fullscreen, false);
  assert.equal(root.classList.contains("windowed"), true);
  p.key("F11");
  await settle();
  assert.equal(p.got.fullscreen, true);
  assert.equal(root.classList.contains("windowed"), false);
  p.got.refuse = true;
  p.key("F11");
  await settle();
  assert.equal(p.got.fullscreen, true);
});

test("the settings event: a new UI language reloads and keeps waiting; otherwise the settings apply", async () => {
  const p = await openRoom({ answers: { wait_for_speech: true } });
  p.fire("settings", { ui_language: "en", caption_size: 40, translation: "cloud" });
  assert.equal(p.got.reloads, 0);
  assert.equal(p.win.document.documentElement.style.getPropertyValue("--now"), "59px");
  assert.equal(p.el("cloud").hidden, false);
  assert.ok(p.text("privacy").endsWith(en("room.privacy.cloud")));
  assert.equal(p.sent("get_settings").length >= 2, true, "asks again for notes_slow");
  p.fire("settings", { ui_language: "ko" });
  assert.equal(p.got.reloads, 1);
  assert.equal(p.win.sessionStorage.getItem("tavro-reload-idle"), "wait");
  const back = await openRoom({ store: { "tavro-reload-idle": "wait" } });
  assert.equal(back.sent("start").length, 0, "the page comes back waiting");
  assert.equal(back.text("state"), en("captions.auto_waiting"));
});

test("the end of a meeting: stopped reloads once; the loaded page drops the old meeting until a new state", async () => {
  const p = await openRoom();
  p.send(LISTENING);
  p.send({ kind: "state", state: "stopped" });
  assert.equal(p.got.reloads, 1);
  assert.equal(p.win.sessionStorage.getItem("tavro-reload-idle"), "hold");
  p.send({ kind: "state", state: "stopped" });
  assert.equal(p.got.reloads, 1, "a page going away reloads once");

  const ended = await openRoom({ store: { "tavro-meeting-ended": "1", "tavro-reload-idle": "hold" } });
  assert.equal(ended.sent("start").length, 0);
  assert.equal(ended.text("state"), en("captions.stopped_by_user"));
  ended.send({ kind: "notes", topics: [{ title: "Old topic", line: 1 }] });
  ended.send({ kind: "line", id: 9, source: "old", translation: "old" });
  ended.send({ kind: "state", state: "stopped" });
  assert.equal(ended.got.reloads, 0, "a further stopped of that meeting does not reload again");
  assert.equal(ended.room().linesSeen, 0);
  assert.equal(ended.room().notesNow, null);
  ended.send({ kind: "state", state: "loading", what: "speech recognition" });
  ended.send({ kind: "line", id: 1, source: "new", translation: "new" });
  assert.equal(ended.room().linesSeen, 1, "the next run's events show");
});

test("one event's failure stops nothing after it", async () => {
  const p = await openRoom();
  p.win.eval("window.__boom = true; const was = onNotice; onNotice = (e) => { if (window.__boom) throw new Error('boom'); return was(e); };");
  p.send(LISTENING);
  p.send({ kind: "notice", notice: "speakers-unavailable" });
  assert.equal(p.got.errors.length, 1);
  p.send({ kind: "notice", notice: "falling-behind" });
  assert.ok(p.text("state").includes(en("captions.behind.plain")));
  for (const bad of [null, 7, "line", { id: 3 }, { kind: 5 }]) p.send(bad);
  assert.equal(p.got.errors.length, 2, "each throwing notice reported on its own, malformed events dropped quietly");
});

test("the sample from Settings keeps and restores the status text, the flow and the live line", async () => {
  const p = await openRoom();
  p.send(LISTENING);
  p.el("live").textContent = "being heard";
  p.fire("caption-sample", { on: true, window: "captions" });
  assert.equal(p.text("state"), en("captions.listening"), "another window's sample");
  p.fire("caption-sample", { on: true, window: "room" });
  assert.equal(p.text("state"), en("captions.sample"));
  assert.deepEqual([...p.el("flow").querySelectorAll(".row")].map((r) => r.dataset.id), ["-2", "-1"]);
  assert.equal(p.text("live"), "");
  p.el("close").click();
  await settle();
  assert.equal(p.doc.querySelector("dialog.app-modal"), null, "a sample closes without asking");
  p.fire("caption-sample", { on: false });
  assert.equal(p.text("state"), en("captions.listening"));
  assert.equal(p.el("flow").querySelector(".row"), null);
  assert.ok(p.el("flow").querySelector("#pending"), "the flow's own parts are back");
  assert.equal(p.text("live"), "being heard");
});

test("lines that come while the sample is shown are drawn once it goes", async () => {
  const p = await openRoom();
  p.send(LISTENING);
  p.send({ kind: "line", id: 1, source: "Before", target: "전", lang: { source: "en", target: "ko" } });
  p.fire("caption-sample", { on: true, window: "room" });
  p.send({ kind: "line", id: 2, source: "During", target: "중", lang: { source: "en", target: "ko" } });
  assert.deepEqual([...p.el("flow").querySelectorAll(".row")].map((r) => r.dataset.id), ["-2", "-1"], "the sample alone");
  p.fire("caption-sample", { on: false });
  const rows = [...p.el("flow").querySelectorAll(".row[data-line]")];
  assert.equal(rows.length, 2, "the line said during the sample is kept");
  assert.ok(rows[1].textContent.includes("중"));
  assert.equal(p.room().heldFlow.length, 0);
});

test("the notes section and the notes model", async () => {
  const p = await openRoom({ settings: { caption_language: "same" } });
  assert.equal(p.el("notes").hidden, false, "same-language captions say why there are no notes");
  assert.equal(p.el("ask-section").hidden, true);
  assert.equal(p.el("same-pill").hidden, false);
  assert.equal(p.el("english").hidden, true);
  // "Make live notes" asks for the notes and says the model loads.
  p.el("notes-body").querySelector('[data-notes="take"]').click();
  await settle();
  assert.equal(p.sent("take_notes").length, 1);
  assert.equal(p.room().notesModel, "loading");
  assert.equal(p.el("notes-body").textContent, en("notes.same_language_loading"));
  p.send({ kind: "notice", notice: "notes-loading" });
  assert.equal(p.room().notesModel, "loading");
  p.send({ kind: "state", state: "loading", what: "speech recognition" });
  assert.equal(p.room().notesModel, null, "a new run clears the model");
  p.send({ kind: "notes", topics: [{ title: "<i>Budget</i>", line: 2 }] });
  assert.equal(p.el("p-topic").querySelector("b").textContent, "<i>Budget</i>");
  p.el("notes-toggle").click();
  assert.equal(p.el("notes-toggle").title, en("notes.expand"));
  p.send({ kind: "notes", topics: [] });
  assert.equal(p.el("notes-new").hidden, false, "new notes while folded");
  p.el("notes-toggle").click();
  assert.equal(p.el("notes-new").hidden, true);
  assert.equal(p.el("notes-toggle").title, en("notes.collapse"));
});

test("the program's other events: resume starts again, ask-meeting focuses the question, mark-moment marks", async () => {
  const p = await openRoom({ answers: { wait_for_speech: true } });
  assert.equal(p.sent("start").length, 0);
  p.fire("resume", null);
  await settle();
  assert.equal(p.sent("start").length, 1, "resume starts here");
  p.send({ kind: "state", state: "failed" });
  p.fire("resume", null);
  assert.equal(p.got.reloads, 1, "after a failure a fresh page starts it");
  p.fire("ask-meeting", null);
  assert.equal(p.doc.activeElement, p.el("ask").querySelector("input, textarea"));
  p.send({ kind: "state", state: "stopped" });
  const [reloads, starts] = [p.got.reloads, p.sent("start").length];
  p.fire("resume", null);
  await settle();
  assert.deepEqual([p.got.reloads, p.sent("start").length], [reloads, starts], "a page going away leaves the start to the page that loads");
  const watching = await openRoom({ settings: { profile: "viewing" } });
  watching.fire("ask-meeting", null);
  assert.notEqual(watching.doc.activeElement, watching.el("ask").querySelector("input, textarea"));
});

test("a page opened during a meeting draws the lines the core kept, and catches up again when shown", async () => {
  const line = (id, source, over = {}) => ({ kind: "line", id, run: 3, source, target: source + " (ko)", lang: { source: "en", target: "ko" }, ...over });
  let kept = [line(1, "First"), line(2, "Second", { via: "refined" }), { kind: "line", id: 9, source: "No run" }, line(-1, "Bad id")];
  const listening = { settings: { ui_language: "en", profile: "meeting", mode: "room", room_view: true, source: "mic", first_meeting_heard: true }, pair: { source: "en", target: "ko" }, live_notes: true, listening: true };
  const idle = await openRoom({ answers: { missed_lines: () => kept } });
  assert.deepEqual(idle.sent("missed_lines"), [], "no catch-up on a meeting that is not under way");
  const p = await openRoom({ answers: { missed_lines: () => kept, get_settings: listening } });
  await settle();
  const rows = () => Array.from(p.doc.querySelectorAll("#flow .row[data-line]"), (r) => r.dataset.id);
  assert.deepEqual(p.sent("missed_lines"), [{ had: 0 }]);
  assert.deepEqual(rows(), ["1", "2"], "the kept lines with a run and an id, in their order");
  p.send({ kind: "state", state: "listening" });
  p.send(line(3, "Third"));
  kept = [line(1, "First"), line(2, "Second"), line(3, "Third"), line(4, "Fourth", { via: "retranslated" })];
  Object.defineProperty(p.doc, "visibilityState", { value: "visible", configurable: true });
  p.doc.dispatchEvent(new p.win.Event("visibilitychange"));
  await settle();
  assert.deepEqual(p.sent("missed_lines").at(-1), { had: 3 });
  assert.deepEqual(rows(), ["1", "2", "3", "4"], "only the line it lacked is added");
  p.send({ kind: "state", state: "stopped" });
  p.doc.dispatchEvent(new p.win.Event("visibilitychange"));
  await settle();
  assert.equal(p.sent("missed_lines").length, 2, "none once the meeting stopped");
  assert.deepEqual(p.got.errors, []);
});
