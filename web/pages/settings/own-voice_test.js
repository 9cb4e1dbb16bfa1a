// The own-voice row over a fake bridge: the view by status, the delete confirmation, the consent screen and
// its outdated form, the recording dialog's steps from its events, Cancel stopping what runs, the expiry said
// once, and the recording cancelled when the page loads.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { openSettings, flush } = require("./testing/settings-page.js");
const { loadPage } = require("../../testing/page.js");
const loaded = loadPage("settings.html", { through: "pages/settings/own-voice.js" });
const { ownVoiceView, ownVoicePercent } = loaded.globals;

const FRESH = { supported: true, voice: false, consent: null, expired: false, model: true, size: 412e6 };
const CURRENT = Object.assign({}, FRESH, { voice: true, consent: "current" });
const OUTDATED = Object.assign({}, FRESH, { voice: true, consent: "outdated" });

async function open(statuses, answers = {}) {
  const queue = Array.isArray(statuses) ? statuses.slice() : [statuses];
  const p = await openSettings({
    hash: "#captions", over: { show_advanced: true },
    answers: Object.assign(
      {
        report_wanted: false, crash_wanted: false, my_voice_record_cancel: null, my_voice_seen_expired: null,
        my_voice_status: () => (queue.length > 1 ? queue.shift() : queue[0]),
      },
      answers
    ),
  });
  await flush();
  p.hint = () => p.$("own-voice-hint").textContent;
  p.sw = () => p.$("own-voice-switch");
  return p;
}

test("the view by status", () => {
  const cases = [
    [null, "unsupported", false, false, null],
    [{ supported: false, voice: true, consent: "current" }, "unsupported", false, false, null],
    [OUTDATED, "outdated", false, true, "review"],
    [CURRENT, "on", true, true, "delete"],
    [Object.assign({}, FRESH, { expired: true }), "expired", false, true, null],
    [FRESH, "hint", false, true, null],
  ];
  for (const [status, hint, on, usable, button] of cases) {
    assert.deepEqual(ownVoiceView(status), { hint, on, usable, button }, JSON.stringify(status));
  }
  assert.equal(ownVoicePercent(50, 200), 25);
  assert.equal(ownVoicePercent(199, 200), 99);
  assert.equal(ownVoicePercent(5, 0), 0);
});

test("the row drawn: the page's load cancels a recording, an unreadable status is unavailable", async () => {
  const p = await open(FRESH, { my_voice_status: new Error("no") });
  assert.equal(p.sent("my_voice_record_cancel").length, 1);
  assert.equal(p.hint(), "Not available in this version of Tavro yet");
  assert.equal(p.sw().getAttribute("aria-disabled"), "true");
  assert.equal(p.sw().tabIndex, -1);
  p.sw().click();
  assert.equal(p.$("own-voice-consent"), null);
});

test("an expiry is said once", async () => {
  const p = await open([Object.assign({}, FRESH, { expired: true }), FRESH]);
  assert.equal(p.hint(), "Your voice data was deleted because it wasn't used for 180 days.");
  assert.equal(p.sent("my_voice_seen_expired").length, 1);
});

test("on: the switch asks before deleting; Keep keeps, Delete deletes and draws again", async () => {
  let now = CURRENT;
  const p = await open(CURRENT, { my_voice_status: () => now, my_voice_delete: () => ((now = FRESH), FRESH) });
  assert.equal(p.hint(), "On. Your voice data is encrypted and kept only on this PC.");
  assert.equal(p.sw().getAttribute("aria-checked"), "true");
  assert.equal(p.$("own-voice-action").textContent, "Delete my voice");
  p.sw().click();
  assert.ok(p.$("own-voice-delete"));
  p.$("own-voice-delete-no").click();
  assert.deepEqual(p.sent("my_voice_delete"), []);
  p.$("own-voice-action").click();
  p.$("own-voice-delete-yes").click();
  await flush();
  assert.equal(p.sent("my_voice_delete").length, 1);
  assert.equal(p.hint(), "Your translation read aloud in a copy of your voice");
});

test("a failed deletion is a toast, and the row is drawn from a fresh status", async () => {
  const p = await open(CURRENT, { my_voice_delete: new Error("<locked>") });
  p.sw().click();
  p.$("own-voice-delete-yes").click();
  await flush();
  assert.match(p.doc.querySelector(".toast").textContent, /Couldn't delete your voice data: <locked>/);
  assert.ok(p.sent("my_voice_status").length >= 2);
});

test("consent: agree only once ticked, a first agreement opens the recording", async () => {
  const p = await open(FRESH, { my_voice_agree: FRESH });
  p.sw().click();
  const agree = p.$("own-voice-agree");
  assert.equal(agree.textContent, "Agree and record");
  assert.equal(p.$("own-voice-decline").textContent, "Not now");
  assert.equal(p.$("own-voice-changed"), null);
  assert.equal(agree.disabled, true);
  agree.click();
  assert.deepEqual(p.sent("my_voice_agree"), []);
  p.key(p.$("own-voice-tick"), { key: " " });
  assert.equal(agree.disabled, false);
  agree.click();
  await flush();
  assert.equal(p.sent("my_voice_agree").length, 1);
  assert.ok(p.$("own-voice-record"), "the recording opens");
});

test("an outdated consent: Review…, decline deletes, agreeing again opens no recording", async (t) => {
  await t.test("decline", async () => {
    let now = OUTDATED;
    const p = await open(OUTDATED, { my_voice_status: () => now, my_voice_delete: () => ((now = FRESH), FRESH) });
    assert.equal(p.hint(), "The consent text has changed. Review it to keep using your voice.");
    assert.equal(p.sw().getAttribute("aria-checked"), "false");
    assert.equal(p.$("own-voice-action").textContent, "Review…");
    p.$("own-voice-action").click();
    assert.ok(p.$("own-voice-changed"));
    assert.equal(p.$("own-voice-decline").textContent, "Decline and delete my voice");
    p.$("own-voice-decline").click();
    await flush();
    assert.equal(p.sent("my_voice_delete").length, 1);
    assert.equal(p.hint(), "Your translation read aloud in a copy of your voice");
  });
  await t.test("agree again", async () => {
    const p = await open(OUTDATED, { my_voice_agree: CURRENT });
    p.$("own-voice-action").click();
    assert.equal(p.$("own-voice-agree").textContent, "Agree");
    p.$("own-voice-tick").click();
    p.$("own-voice-agree").click();
    await flush();
    assert.equal(p.$("own-voice-record"), null);
    assert.equal(p.hint(), "On. Your voice data is encrypted and kept only on this PC.");
  });
  await t.test("Not now stores nothing", async () => {
    const p = await open(FRESH, { my_voice_agree: FRESH });
    p.sw().click();
    p.$("own-voice-decline").click();
    await flush();
    assert.deepEqual(p.sent("my_voice_agree"), []);
    assert.equal(p.$("own-voice-consent"), null);
  });
});

async function recording(status, answers = {}) {
  const p = await open(status, Object.assign({ my_voice_agree: status }, answers));
  p.sw().click();
  p.$("own-voice-tick").click();
  p.$("own-voice-agree").click();
  await flush();
  p.step = () => p.$("own-voice-step");
  p.line = () => p.$("own-voice-line").textContent;
  return p;
}

test("recording: Done only from 10 s, the events' steps, and Close", async () => {
  const p = await recording(FRESH, { my_voice_record_start: null, my_voice_record_stop: null });
  assert.equal(p.step().textContent, "Start recording");
  assert.equal(p.$("own-voice-sentences").hidden, false);
  p.step().click();
  await flush();
  assert.equal(p.sent("my_voice_record_start").length, 1);
  assert.equal(p.step().textContent, "Done");
  assert.equal(p.step().disabled, true);
  p.bridge.fire("my-voice", { state: "recording", seconds: 9.8, level: 0.456 });
  assert.equal(p.line(), "Recording… 9 s");
  assert.equal(p.step().disabled, true, "not before 10 s");
  assert.equal(p.$("own-voice-level").style.width, "46%");
  p.step().click();
  assert.deepEqual(p.sent("my_voice_record_stop"), []);
  p.bridge.fire("my-voice", { state: "recording", seconds: 10, level: 0.1 });
  assert.equal(p.step().disabled, false);
  p.step().click();
  await flush();
  assert.equal(p.sent("my_voice_record_stop").length, 1);
  p.bridge.fire("my-voice", { state: "making" });
  assert.equal(p.line(), "Making your voice…");
  assert.equal(p.step().hidden, true);
  p.bridge.fire("my-voice", { state: "done" });
  assert.equal(p.line(), 'Your voice is ready. Turn on Read aloud in the "My speech" window.');
  assert.equal(p.step().textContent, "Close");
  p.step().click();
  assert.equal(p.$("own-voice-record"), null);
  assert.deepEqual(p.sent("my_voice_record_cancel").length, 1, "only the load's");
});

test("recording failures go back to the start with why", async (t) => {
  const cases = [
    [{ state: "short" }, "That was too short. Read a little longer."],
    [{ state: "failed", code: "microphone" }, "Couldn't open the microphone."],
    [{ state: "failed", code: "model" }, "Couldn't make your voice. Try again."],
  ];
  for (const [event, words] of cases) {
    await t.test(JSON.stringify(event), async () => {
      const p = await recording(FRESH, { my_voice_record_start: null });
      p.step().click();
      await flush();
      p.bridge.fire("my-voice", event);
      assert.equal(p.line(), words);
      assert.equal(p.step().textContent, "Start recording");
    });
  }
  await t.test("the microphone refused", async () => {
    const p = await recording(FRESH, { my_voice_record_start: new Error("busy") });
    p.step().click();
    await flush();
    assert.equal(p.line(), "Couldn't open the microphone.");
  });
});

test("Cancel stops what runs: the microphone while recording, the download while downloading", async (t) => {
  await t.test("recording", async () => {
    const p = await recording(FRESH, { my_voice_record_start: null });
    p.step().click();
    await flush();
    p.$("own-voice-cancel").click();
    await flush();
    assert.equal(p.sent("my_voice_record_cancel").length, 2);
    assert.deepEqual(p.sent("install_cancel"), []);
    assert.equal(p.$("own-voice-record"), null);
  });
  await t.test("downloading, by a click beside the dialog", async () => {
    const p = await recording(Object.assign({}, FRESH, { model: false }), { my_voice_install: () => new Promise(() => {}), install_cancel: null });
    assert.equal(p.line(), "The voice model (412 MB) is downloaded first. It stays on this PC.");
    assert.equal(p.$("own-voice-sentences").hidden, true);
    p.step().click();
    await flush();
    assert.equal(p.sent("my_voice_install").length, 1);
    p.bridge.fire("my-voice-install", { state: "progress", done: 50, total: 200 });
    assert.equal(p.line(), "Downloading… 25%");
    assert.equal(p.step().disabled, true);
    p.$("own-voice-record").dispatchEvent(new p.window.MouseEvent("click", { bubbles: true, clientX: -10, clientY: -10 }));
    await flush();
    assert.equal(p.sent("install_cancel").length, 1);
    assert.equal(p.sent("my_voice_record_cancel").length, 1, "only the load's");
  });
  await t.test("the download's events", async () => {
    const p = await recording(Object.assign({}, FRESH, { model: false }), { my_voice_install: new Error("offline") });
    p.step().click();
    await flush();
    assert.equal(p.line(), "Couldn't download the voice model: offline");
    assert.equal(p.step().textContent, "Download");
    p.bridge.fire("my-voice-install", { state: "failed", error: "<b>disk</b>" });
    assert.equal(p.line(), "Couldn't download the voice model: <b>disk</b>");
    p.bridge.fire("my-voice-install", { state: "done" });
    assert.equal(p.step().textContent, "Start recording");
  });
});
