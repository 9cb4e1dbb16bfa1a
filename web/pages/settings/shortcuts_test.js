// The shortcut rows in the settings window over a fake bridge: recording, the partial press, Escape and Tab,
// the error codes' sentences, the busy hint, the reset buttons, and the pause that ends when the page hides.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { openSettings, flush } = require("./testing/settings-page.js");
const { loadPage } = require("../../testing/page.js");
const loaded = loadPage("settings.html", { through: "pages/settings/settings-fields.js" });
const { SHORTCUT_ACTIONS } = loaded.globals;

const DEFAULTS = {
  show_hide: "CommandOrControl+Shift+KeyH", listen: "CommandOrControl+Shift+Space", history: "CommandOrControl+Shift+KeyE",
  mode_menu: "CommandOrControl+Shift+KeyM", ask: "CommandOrControl+Shift+KeyA", mark_moment: "CommandOrControl+Shift+KeyS",
  band_unlock: "CommandOrControl+Shift+KeyB", selection: "CommandOrControl+Shift+KeyT", speak_to_type: "CommandOrControl+Shift+KeyY",
  pause: "CommandOrControl+Shift+KeyP",
};
const list = (over = {}) =>
  SHORTCUT_ACTIONS.map((id) => {
    const keys = (over[id] && over[id].keys) || DEFAULTS[id];
    return Object.assign({ id, keys, default: DEFAULTS[id], changed: keys !== DEFAULTS[id], busy: false }, over[id] || {});
  });

async function open(answers = {}, shortcuts = list()) {
  const p = await openSettings({ over: { show_advanced: true }, hash: "#general", answers: Object.assign({ shortcuts_status: shortcuts, shortcuts_pause: null }, answers) });
  p.caps = (action) => Array.from(p.$("keys-" + action).querySelectorAll("kbd"), (k) => k.textContent);
  p.line = (action) => p.$("keys-line-" + action);
  return p;
}

test("a row shows its keys as caps, named for the screen reader, and a missing action has none", async () => {
  const p = await open({}, list().filter((s) => s.id !== "ask"));
  assert.deepEqual(p.caps("listen"), ["Ctrl", "Shift", "Space"]);
  assert.equal(p.$("keys-listen").getAttribute("aria-label"), "Start or stop listening: Ctrl+Shift+Space. Click to change.");
  assert.equal(p.$("keys-ask").hidden, true);
  assert.equal(p.$("keys-reset-listen").hidden, true, "no reset while the keys are the default");
});

test("recording: the pause, Ctrl alone, Escape cancels, Tab leaves, a blur ends it", async (t) => {
  await t.test("Ctrl alone, then Escape", async () => {
    const p = await open();
    const caps = p.$("keys-listen");
    caps.click();
    await flush();
    assert.deepEqual(p.sent("shortcuts_pause"), [{ paused: true }]);
    assert.deepEqual(p.caps("listen"), ["Press keys"]);
    assert.equal(p.line("listen").textContent, "Press the new keys together, or Esc to cancel.");
    caps.click();
    assert.equal(p.sent("shortcuts_pause").length, 1, "a click while recording is ignored");
    p.key(caps, { key: "Control", code: "ControlLeft", ctrlKey: true });
    assert.deepEqual(p.caps("listen"), ["Ctrl", "…"]);
    assert.equal(caps.querySelector(".keycaps-more").textContent, "and a key");
    p.keyUp(caps, { key: "Shift", code: "ShiftLeft", ctrlKey: true });
    assert.deepEqual(p.caps("listen"), ["Ctrl", "…"], "a release shows what is still held");
    const esc = p.key(caps, { key: "Escape", code: "Escape" });
    assert.equal(esc, false, "the key is kept from the page");
    await flush();
    assert.deepEqual(p.sent("shortcuts_pause"), [{ paused: true }, { paused: false }]);
    assert.deepEqual(p.sent("shortcut_set"), []);
    assert.deepEqual(p.caps("listen"), ["Ctrl", "Shift", "Space"]);
  });
  await t.test("Tab leaves and lets the focus move", async () => {
    const p = await open();
    const caps = p.$("keys-listen");
    caps.click();
    assert.equal(p.key(caps, { key: "Tab", code: "Tab" }), true, "not prevented");
    await flush();
    assert.deepEqual(p.sent("shortcuts_pause").at(-1), { paused: false });
    assert.deepEqual(p.caps("listen"), ["Ctrl", "Shift", "Space"]);
  });
  await t.test("a blur ends it", async () => {
    const p = await open();
    const caps = p.$("keys-listen");
    caps.focus();
    caps.click();
    caps.blur();
    await flush();
    assert.deepEqual(p.sent("shortcuts_pause"), [{ paused: true }, { paused: false }]);
  });
});

test("the pause ends when the page hides or goes away while a row records", async (t) => {
  for (const [name, fire] of [
    ["pagehide", (p) => p.window.dispatchEvent(new p.window.Event("pagehide"))],
    ["beforeunload", (p) => p.window.dispatchEvent(new p.window.Event("beforeunload"))],
    ["hidden", (p) => {
      Object.defineProperty(p.doc, "visibilityState", { value: "hidden", configurable: true });
      p.doc.dispatchEvent(new p.window.Event("visibilitychange"));
    }],
  ]) {
    await t.test(name, async () => {
      const p = await open();
      p.$("keys-ask").click();
      fire(p);
      await flush();
      assert.deepEqual(p.sent("shortcuts_pause"), [{ paused: true }, { paused: false }]);
      fire(p);
      await flush();
      assert.equal(p.sent("shortcuts_pause").length, 2, "nothing more once resumed");
    });
  }
});

test("a complete press is set: the new list, 'Changed to' for three seconds", async () => {
  const changed = list({ listen: { keys: "CommandOrControl+Alt+KeyL" } });
  const p = await open({ shortcut_set: () => changed });
  const caps = p.$("keys-listen");
  caps.click();
  p.key(caps, { key: "l", code: "KeyL", ctrlKey: true, altKey: true });
  await flush();
  assert.deepEqual(p.sent("shortcut_set"), [{ action: "listen", keys: "CommandOrControl+Alt+KeyL" }]);
  assert.equal(p.sent("shortcuts_pause").length, 1, "the core ends the pause with the set");
  assert.deepEqual(p.caps("listen"), ["Ctrl", "Alt", "L"]);
  assert.equal(p.line("listen").textContent, "Changed to Ctrl+Alt+L");
  assert.ok(p.line("listen").classList.contains("ok"));
  assert.equal(p.$("keys-reset-listen").hidden, false);
  assert.equal(p.$("keys-reset-listen").title, "Back to Ctrl+Shift+Space");
  assert.equal(p.$("shortcuts-reset-all").disabled, false, "Reset all follows the new list");
  p.clock.advance(3000);
  assert.equal(p.line("listen").textContent, "");
});

test("refusals read their reason until the next try", async (t) => {
  const cases = [
    ["taken:listen", "Already used for “Start or stop listening”."],
    ["modifier", "Add Ctrl or Alt, so typing in other apps still works."],
    ["reserved", "Your computer or most apps already use these keys."],
    ["busy", "Another app is using these keys. Choose others."],
    ["invalid", "These keys can't be used. Try another combination."],
    ["<b>odd</b>", "These keys can't be used. Try another combination."],
  ];
  for (const [code, sentence] of cases) {
    await t.test(code, async () => {
      const p = await open({ shortcut_set: new Error(code) });
      const caps = p.$("keys-ask");
      caps.click();
      p.key(caps, { key: "k", code: "KeyK", ctrlKey: true });
      await flush();
      assert.equal(p.line("ask").textContent, sentence);
      assert.ok(p.line("ask").classList.contains("err"));
      p.clock.advance(10000);
      assert.equal(p.line("ask").textContent, sentence, "kept");
      caps.click();
      assert.equal(p.line("ask").textContent, "Press the new keys together, or Esc to cancel.", "the next try clears it");
    });
  }
});

test("keys another program holds say so", async () => {
  const p = await open({}, list({ history: { busy: true } }));
  assert.equal(p.line("history").textContent, "Another app is using these keys. Choose others.");
  assert.ok(p.line("history").classList.contains("err"));
});

test("the reset buttons: one row, all rows, and a failure as a toast", async (t) => {
  const changed = list({ listen: { keys: "CommandOrControl+Alt+KeyL" } });
  await t.test("a row", async () => {
    const p = await open({ shortcut_reset: () => list() }, changed);
    p.$("keys-reset-listen").click();
    await flush();
    assert.deepEqual(p.sent("shortcut_reset"), [{ action: "listen" }]);
    assert.deepEqual(p.caps("listen"), ["Ctrl", "Shift", "Space"]);
    assert.equal(p.$("keys-reset-listen").hidden, true);
    assert.equal(p.doc.activeElement, p.$("keys-listen"));
    assert.equal(p.$("shortcuts-reset-all").disabled, true);
  });
  await t.test("all", async () => {
    const p = await open({ shortcut_reset: () => list() }, changed);
    assert.equal(p.$("shortcuts-reset-all").textContent, "Reset all");
    p.$("shortcuts-reset-all").click();
    await flush();
    assert.deepEqual(p.sent("shortcut_reset"), [{}]);
    assert.deepEqual(p.caps("listen"), ["Ctrl", "Shift", "Space"]);
    assert.equal(p.$("shortcuts-reset-all").disabled, true);
    assert.match(p.doc.querySelector(".toast").textContent, /Shortcuts are back to their defaults/);
  });
  await t.test("a failure", async () => {
    const p = await open({ shortcut_reset: new Error("<img src=x>") }, changed);
    p.$("keys-reset-listen").click();
    await flush();
    assert.match(p.doc.querySelector(".toast").textContent, /<img src=x>/);
    assert.equal(p.doc.querySelector(".toast img"), null);
  });
});
