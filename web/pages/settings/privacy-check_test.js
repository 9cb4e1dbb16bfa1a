// The privacy check row over a fake bridge and clock: the verdict by reach, the connections as text, the
// features in order without those not offered, the policy line, a failed read, and the 2 s loop that skips a
// hidden window and ends with the row.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { openSettings, flush } = require("./testing/settings-page.js");

const conn = (reach, over = {}) => Object.assign({ process: "tavro", local: "127.0.0.1:5000", remote: "1.2.3.4:443", listening: false, reach }, over);

async function open(answer, caps = {}) {
  let now = answer;
  const p = await openSettings({
    hash: "#notes", over: { show_advanced: true }, caps,
    answers: { report_wanted: false, crash_wanted: false, privacy_check: () => (now instanceof Error ? Promise.reject(now.message) : now) },
  });
  await flush();
  p.set = (a) => (now = a);
  p.verdict = () => p.$("privacy-verdict");
  return p;
}

test("the verdict by the reach of the connections", async (t) => {
  const cases = [
    [[conn("internet"), conn("device")], "Something connects to the internet now; the features below say which are on.", true],
    [[conn("local-network"), conn("device")], "Only devices on this local network are reached (a screen nearby); nothing goes to the internet.", false],
    [[conn("device")], "Nothing leaves this device right now.", false],
    [[], "Nothing leaves this device right now.", false],
  ];
  for (const [connections, words, warn] of cases) {
    await t.test(words, async () => {
      const p = await open({ connections, features: {}, policy: { path: "/etc/tavro/policy.json" } });
      assert.equal(p.verdict().textContent, words);
      assert.equal(p.verdict().classList.contains("warn"), warn);
    });
  }
  await t.test("a failed read", async () => {
    const p = await open(new Error("denied"), { policy: { locked: [], offline: true } });
    assert.equal(p.verdict().textContent, "The connection list could not be read on this system. Check with the system's own tools (below).");
    assert.ok(p.verdict().classList.contains("warn"));
    assert.equal(p.$("privacy-connections").textContent, "No network connections.");
    assert.match(p.$("privacy-policy").textContent, /keeps Tavro offline/, "the policy the window started with");
  });
});

test("connections as text, listening ones by their local address, the reach tags", async () => {
  const p = await open({
    connections: [conn("internet", { process: "<img src=x onerror=alert(1)>", remote: "<b>evil</b>:443" }), conn("device", { listening: true, local: "0.0.0.0:7000" })],
    features: {}, policy: {},
  });
  const items = Array.from(p.$("privacy-connections").children, (li) => li.textContent);
  assert.deepEqual(items, ["<img src=x onerror=alert(1)> <b>evil</b>:443 Internet", "tavro waiting for connections on 0.0.0.0:7000 This device"]);
  assert.equal(p.$("privacy-check").querySelector("img, b:not(:first-child)"), null);
  assert.ok(p.$("privacy-connections").querySelector(".tag.warn"));
});

test("the features in order, a null one has no line; the policy line", async (t) => {
  const p = await open({
    connections: [],
    features: { usage_counts: false, cloud_translation: true, boost_recognition: null, updates: false, nearby: true },
    policy: { path: "/etc/tavro/policy.json" },
  });
  const lines = Array.from(p.$("privacy-features").children, (li) => [li.dataset.feature, li.lastChild.textContent]);
  assert.deepEqual(lines, [["cloud_translation", "On"], ["updates", "Off"], ["nearby", "On"], ["usage_counts", "Off"]]);
  assert.equal(p.$("privacy-policy").textContent, "No administrator policy. An administrator can turn off the features that send text with /etc/tavro/policy.json.");
  const cases = [
    [{ offline: true }, {}, "Your administrator's policy keeps Tavro offline on this PC: nothing is sent over any network."],
    [{ disable_cloud: true }, {}, "Your administrator's policy turns off server translation on this PC."],
    [{ disable_cloud: true }, { cloud_voices: false }, "Your administrator's policy turns off server translation and cloud voices on this PC."],
  ];
  for (const [policy, features, words] of cases) {
    await t.test(words, async () => {
      p.set({ connections: [], features, policy });
      p.clock.advance(2000);
      await flush();
      assert.equal(p.$("privacy-policy").textContent, words);
    });
  }
});

test("asked every 2 s, not while the window hides, and no more once the row is gone", async () => {
  const p = await open({ connections: [], features: {}, policy: {} });
  const asked = () => p.sent("privacy_check").length;
  const first = asked();
  p.clock.advance(2000);
  await flush();
  assert.equal(asked(), first + 1);
  Object.defineProperty(p.doc, "visibilityState", { value: "hidden", configurable: true });
  p.clock.advance(6000);
  await flush();
  assert.equal(asked(), first + 1);
  Object.defineProperty(p.doc, "visibilityState", { value: "visible", configurable: true });
  p.clock.advance(2000);
  await flush();
  assert.equal(asked(), first + 2);
  p.doc.querySelector('#nav [data-page="general"]').click();
  await flush();
  p.clock.advance(10000);
  await flush();
  assert.equal(asked(), first + 2);
});
