// The speak-to-type indicator's page: the view mapping as a table, and the page in jsdom over a fake bridge
// (the current view asked once, the events repainting, the buttons' actions, hostile texts as text).
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { loadPage, fakeBridge, settle, assetFetch } = require("../../testing/page.js");
const loaded = loadPage("typing.html", { through: "pages/typing/typing.js" });
const { typingView, typingFailedKey } = loaded.globals;

// tr: the keys as they are, with their values, so that the table reads which text was chosen.
const tr = (key, values) => (values ? key + " " + JSON.stringify(values) : key);

test("typingView: each phase's text, busy and warn marks, words, hint and buttons", () => {
  const base = { text: "I am late.", draft: "Sorry", tone: "polite", toggle: false, undo: false, keys: "CommandOrControl+Alt+KeyK" };
  const rows = [
    [{ phase: "loading" }, "typing.loading", true, false, null, "", ["cancel"]],
    [{ phase: "listening" }, "typing.listening", false, false, { text: "I am late.", draft: "Sorry" }, "typing.hold_hint", ["tone", "cancel"]],
    [{ phase: "listening", toggle: true }, "typing.listening", false, false, { text: "I am late.", draft: "Sorry" }, 'typing.toggle_hint {"keys":"Ctrl+Alt+K"}', ["tone", "cancel"]],
    [{ phase: "finishing" }, "typing.finishing", true, false, { text: "I am late.", draft: "Sorry" }, "", ["tone", "cancel"]],
    [{ phase: "preview" }, "typing.preview", false, false, { text: "I am late.", draft: "" }, "typing.preview_hint", ["insert", "tone", "cancel"]],
    [{ phase: "preview", rewriting: true }, "typing.rewriting", true, false, { text: "I am late.", draft: "" }, "typing.preview_hint", ["tone", "cancel"]],
    [{ phase: "typing" }, "typing.typing", true, false, { text: "I am late.", draft: "" }, "", []],
    [{ phase: "done" }, "typing.done", false, false, { text: "I am late.", draft: "" }, "", []],
    [{ phase: "done", undo: true }, "typing.done", false, false, { text: "I am late.", draft: "" }, "", ["undo"]],
    [{ phase: "undone" }, "typing.undone", false, false, null, "", []],
    [{ phase: "nothing" }, "typing.nothing", false, false, null, "", []],
    [{ phase: "not_ready" }, "typing.not_ready", false, false, null, "", []],
    [{ phase: "cancelled" }, "typing.cancelled", false, false, null, "", []],
    [{ phase: "expired" }, "typing.expired", false, false, null, "", []],
    [{ phase: "slow" }, "typing.slow", false, true, null, "", []],
    [{ phase: "permission" }, "typing.permission", false, true, null, "", []],
    [{ phase: "failed", code: "undo-blocked" }, 'typing.failed.undo {"error":"undo-blocked"}', false, true, { text: "I am late.", draft: "" }, "", []],
    [{ phase: "failed", code: "engine", error: "the model broke" }, 'typing.failed.other {"error":"the model broke"}', false, true, { text: "I am late.", draft: "" }, "", []],
    [{ phase: "failed", code: "no-room", free_mb: 500 }, 'typing.failed.no_room {"error":"no-room"}', false, true, { text: "I am late.", draft: "" }, "", []],
    [{ phase: "toString" }, "", false, false, null, "", []],
    [{ phase: "waving" }, "", false, false, null, "", []],
  ];
  for (const [view, status, busy, warn, words, hint, buttons] of rows) {
    const shown = typingView({ ...base, ...view }, tr);
    assert.deepEqual({ status: shown.status, busy: shown.busy, warn: shown.warn, words: shown.words, hint: shown.hint, buttons: shown.buttons },
      { status, busy, warn, words, hint, buttons }, JSON.stringify(view));
  }
  for (const nothing of [null, undefined, 3, "preview", [], {}]) assert.equal(typingView(nothing, tr).status, "", String(nothing));
  assert.equal(typingView({ phase: "preview", tone: "casual" }, tr).tone, "typing.tone.casual");
  assert.equal(typingView({ phase: "preview", tone: "CASUAL" }, tr).tone, "typing.tone.polite");
  assert.deepEqual(typingView({ phase: "listening", text: 5, draft: null }, tr).words, { text: "", draft: "" });
});

test("typingFailedKey: the own texts, the undo codes and every other code", () => {
  const rows = [
    ["mic-denied", "typing.failed.mic_denied"], ["korean-missing", "typing.failed.korean_missing"],
    ["models-missing", "typing.failed.models_missing"], ["no-room", "typing.failed.no_room"],
    ["insert-permission", "typing.failed.insert_permission"], ["insert-clipboard", "typing.failed.insert_clipboard"],
    ["insert-blocked", "typing.failed.insert_blocked"], ["insert-unsupported", "typing.failed.insert_unsupported"],
    ["undo-blocked", "typing.failed.undo"], ["undo-anything", "typing.failed.undo"], ["engine", "typing.failed.other"],
    ["undo", "typing.failed.other"], ["other", "typing.failed.other"], [undefined, "typing.failed.other"], ["MIC-DENIED", "typing.failed.other"],
  ];
  for (const [code, key] of rows) assert.equal(typingFailedKey(code), key, String(code));
});

function page(answers) {
  const bridge = fakeBridge({ get_settings: { settings: { ui_language: "en" }, ui_pack: "en" }, speak_to_type_act: null, ...answers });
  const run = loadPage("typing.html", { bridge, prepare: (w) => (w.fetch = assetFetch) });
  return { run, bridge, doc: run.document };
}

test("the page shows the current view it asks for once, then each event; the buttons send their action", async () => {
  const { run, bridge, doc } = page({ speak_to_type_view: { phase: "preview", text: "I'm late.", tone: "polite", rewriting: false } });
  await settle();
  assert.equal(bridge.sent.filter(([name]) => name === "speak_to_type_view").length, 1);
  assert.equal(doc.title, "Speak to type");
  assert.equal(doc.getElementById("typing-status-text").textContent, "Check the text");
  assert.equal(doc.getElementById("typing-text").textContent, "I'm late.");
  assert.equal(doc.getElementById("typing-tone").textContent, "Polite");
  assert.equal(doc.getElementById("typing-insert").textContent, "Insert");
  assert.equal(doc.getElementById("typing-insert").hidden, false);
  assert.equal(doc.getElementById("typing-undo").hidden, true);
  doc.getElementById("typing-tone").click();
  doc.getElementById("typing-insert").click();
  await settle();
  assert.deepEqual(bridge.sent.filter(([name]) => name === "speak_to_type_act").map(([, args]) => args.action), ["tone", "insert"]);

  bridge.fire("speak-to-type", { phase: "failed", code: "engine", error: "<img src=x onerror=alert(1)>", text: "<b>x</b>" });
  assert.equal(doc.getElementById("typing-status-text").textContent, "Couldn't start: <img src=x onerror=alert(1)>");
  assert.equal(doc.getElementById("typing-text").textContent, "<b>x</b>");
  assert.equal(doc.querySelector("img, b"), null);
  assert.equal(doc.getElementById("typing-card").classList.contains("warn"), true);
  bridge.fire("speak-to-type", { phase: "cancelled" });
  assert.equal(doc.getElementById("typing-status-text").textContent, "Cancelled. Nothing was inserted.");
  assert.equal(doc.getElementById("typing-words").hidden, true);
  assert.deepEqual(run.errors, []);
});

test("a page with nothing emitted yet shows no card, and a failing bridge is ignored", async () => {
  const { run, doc } = page({ speak_to_type_view: null, speak_to_type_act: new Error("no") });
  await settle();
  assert.equal(doc.getElementById("typing-card").hidden, true);
  assert.equal(doc.documentElement.dataset.ready, "1");
  doc.getElementById("typing-cancel").click();
  await settle();
  assert.deepEqual(run.errors, []);
});
