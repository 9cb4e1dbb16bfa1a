// The camera state row and the update row over a fake bridge and clock: the camera's view row for row, its
// poll while visible and on and none during an approval; the update row's policy, check and install.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { openSettings, flush } = require("./testing/settings-page.js");

const CAMERA_CAPS = { platform: "windows", camera_support: "ready" };

async function camera(statuses, answers = {}, over = {}) {
  let status = statuses;
  const p = await openSettings({
    hash: "#captions", caps: CAMERA_CAPS, over: Object.assign({ show_advanced: true, virtual_camera: true }, over),
    answers: Object.assign({ report_wanted: false, crash_wanted: false, my_voice_record_cancel: null, my_voice_status: null, camera_status: () => status }, answers),
  });
  p.setStatus = (s) => (status = s);
  p.line = () => p.$("camera-line");
  return p;
}

test("the camera row's view, row for row", async (t) => {
  const cases = [
    [{ on: true, in_use: true, app: "<b>Meet</b>" }, "In use by <b>Meet</b>", "live", "Open My speech"],
    [{ on: true }, "On", "on", "Open My speech"],
    [{ support: "not-set-up" }, "Needs your approval", "warn", "Approve setup"],
    [{ support: "ready" }, "Ready", "ok", "Open My speech"],
    [{ support: "missing" }, "The camera isn't installed", "warn", null],
  ];
  for (const [status, words, tone, button] of cases) {
    await t.test(words, async () => {
      const p = await camera(status);
      assert.equal(p.line().textContent, words);
      assert.ok(p.line().classList.contains(tone));
      assert.equal(!!p.line().querySelector(".camera-dot"), tone === "live" || tone === "on");
      assert.equal(p.line().querySelector("b"), null);
      assert.equal(p.$("camera-button").hidden, button === null);
      if (button) assert.equal(p.$("camera-button").textContent, button);
    });
  }
  await t.test("checking until the first answer", async () => {
    const p = await camera(null, { camera_status: () => new Promise(() => {}) });
    assert.equal(p.line().textContent, "Checking the camera…");
  });
});

test("the camera is asked every 2 s while visible and on, never while the window hides", async () => {
  const p = await camera({ on: true });
  const asked = () => p.sent("camera_status").length;
  const start = asked();
  p.clock.advance(2000);
  await flush();
  assert.equal(asked(), start + 1);
  p.setStatus({ on: true, in_use: true, app: "Meet" });
  p.clock.advance(2000);
  await flush();
  assert.equal(p.line().textContent, "In use by Meet", "live follows the meeting app");
  Object.defineProperty(p.doc, "visibilityState", { value: "hidden", configurable: true });
  const hidden = asked();
  p.clock.advance(6000);
  await flush();
  assert.equal(asked(), hidden);
});

test("approval: waiting, no poll while it runs, its answer becomes the status", async () => {
  let done;
  const p = await camera({ support: "not-set-up" }, { camera_set_up: () => new Promise((r) => (done = r)) });
  p.$("camera-button").click();
  assert.equal(p.line().textContent, "Waiting for administrator approval…");
  assert.equal(p.$("camera-button").hidden, true);
  const before = p.sent("camera_status").length;
  p.clock.advance(10000);
  await flush();
  assert.equal(p.sent("camera_status").length, before, "no poll during the approval");
  done({ support: "ready" });
  await flush();
  assert.equal(p.line().textContent, "Ready");
  p.$("camera-button").click();
  assert.deepEqual(p.sent("open_window"), [{ label: "speak" }]);
});

test("turned on, the camera is asked 400 ms after its row shows; off, it has no status", async () => {
  const p = await camera({ on: true }, {}, { virtual_camera: false });
  assert.equal(p.$("row-camera_state").hidden, true);
  const before = p.sent("camera_status").length;
  p.clock.advance(4000);
  await flush();
  assert.equal(p.sent("camera_status").length, before, "no asking while off");
  p.doc.querySelector('#row-virtual_camera [role="switch"]').click();
  await flush();
  assert.equal(p.$("row-camera_state").hidden, false);
  assert.equal(p.line().textContent, "Checking the camera…");
  p.clock.advance(399);
  await flush();
  assert.equal(p.sent("camera_status").length, before);
  p.clock.advance(1);
  await flush();
  assert.equal(p.sent("camera_status").length, before + 1);
  assert.equal(p.line().textContent, "On");
});

async function update(answers = {}, caps = {}) {
  const p = await openSettings({
    hash: "#about", caps,
    answers: Object.assign({ report_wanted: false, crash_wanted: false }, answers),
  });
  p.line = () => p.$("update-line").textContent;
  p.button = () => p.$("update-button");
  return p;
}

test("the update row: never up to date before a check; the check and its failure", async () => {
  const p = await update({ update_check: null });
  assert.equal(p.line(), "Version 0.1.0");
  assert.equal(p.button().textContent, "Check");
  p.button().click();
  assert.equal(p.line(), "Checking…");
  assert.equal(p.button().hidden, true);
  await flush();
  assert.equal(p.line(), "Up to date · version 0.1.0");
  const q = await update({ update_check: new Error("offline") });
  q.button().click();
  await flush();
  assert.equal(q.line(), "Couldn't check for updates. Try again when you're online.");
  assert.equal(q.button().hidden, false);
});

test("the policy turns updates off: no button", async () => {
  const p = await update({}, { policy: { locked: [], disable_updates: true } });
  assert.equal(p.line(), "Version 0.1.0 · your administrator manages updates");
  assert.equal(p.button().hidden, true);
});

test("a waiting update: from the start, the event, and a refused install", async () => {
  const p = await update({ update_status: { available: { version: "<b>0.2.0</b>" } }, update_install: new Error("verify") });
  assert.equal(p.line(), "Version <b>0.2.0</b> is available.");
  assert.equal(p.button().textContent, "Install and restart");
  p.button().click();
  assert.equal(p.line(), "Installing — Tavro restarts by itself");
  await flush();
  assert.equal(p.line(), "Version 0.1.0", "the waiting update dropped, a new check offered");
  assert.equal(p.button().textContent, "Check");
  assert.equal(p.$("update-reason").textContent, "The update couldn't be verified, so it wasn't installed.");
  p.bridge.fire("update-available", { available: { version: "0.3.0" } });
  assert.equal(p.line(), "Version 0.3.0 is available.");
});
