// The notes window in jsdom: the engine events in their order, the reload at the end of a meeting and the late
// events dropped after it, "notes-now", Make live notes, the lines sent to the caption window, and closing.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { loadPage, fakeBridge, settle, assetFetch } = require("../../testing/page.js");

const loaded = loadPage("notes-window.html", { through: "pages/notes-window/notes-window.js", root: ' data-page="test"' });
const { notesWindowEngine } = loaded.globals;

test("what each engine event does, in the order of the tests", () => {
  const cases = [
    [{ kind: "state", state: "stopped" }, {}, "reload"],
    [{ kind: "state", state: "stopped" }, { viewing: true }, "reload"],
    [{ kind: "notes" }, { ended: true }, "drop"],
    [{ kind: "answer" }, { ended: true }, "drop"],
    [{ kind: "state", state: "listening" }, { ended: true }, "none", false],
    [{ kind: "state", state: "loading", what: "speech model" }, { ended: true }, "reset", false],
    [{ kind: "notes" }, { viewing: true }, "ignore"],
    [{ kind: "notes" }, {}, "notes"],
    [{ kind: "answer" }, {}, "answer"],
    [{ kind: "notice", notice: "notes-loading" }, {}, "model"],
    [{ kind: "notice", notice: "other" }, {}, "none"],
    [{ kind: "state", state: "loading", what: "translation model" }, {}, "none"],
    [{ kind: "state", state: "loading", what: "reverse speech recognition" }, {}, "none"],
    [{ kind: "state", state: "loading" }, {}, "reset"],
  ];
  for (const [e, facts, act, ended] of cases) {
    const step = notesWindowEngine(e, facts);
    assert.equal(step.act, act, JSON.stringify([e, facts]));
    if (ended !== undefined) assert.equal(step.ended, ended);
  }
  assert.equal(notesWindowEngine({ kind: "notice", notice: "notes-unavailable" }, {}).model, "unavailable");
});

async function openNotes({ store = {}, settings = {}, answers = {} } = {}) {
  const bridge = fakeBridge({
    get_settings: { ui_pack: "en", settings: { ui_language: "en", profile: "meeting", caption_language: "ko", ...settings }, notes_slow: false },
    notes_saving_status: { on: false, dir: "/n" },
    notes_window: null,
    take_notes: new Error("no model"),
    ...answers,
  });
  const emitted = [];
  let reloads = 0;
  const page = loadPage("notes-window.html", { bridge, root: ' data-page="test"', prepare: (w) => (w.fetch = assetFetch) });
  for (const [k, v] of Object.entries(store)) page.window.sessionStorage.setItem(k, v);
  await page.window.eval("notesWindowPage")({
    invoke: bridge.invoke, listen: bridge.listen, storage: page.window.sessionStorage,
    emitTo: (label, event, payload) => emitted.push([label, event, payload]),
    reload: () => reloads++,
  });
  await settle();
  const doc = page.window.document;
  return {
    page, bridge, doc, emitted,
    reloads: () => reloads,
    engine: async (e) => {
      bridge.fire("engine", e);
      await settle();
    },
    body: () => doc.getElementById("notes-body").textContent,
  };
}

const NOTES = { kind: "notes", summary: { text: "We <b>agreed</b>", first_line: 3, last_line: 3 }, topics: [], decisions: [{ text: "Ship", lines: [4, 5] }], actions: [] };

test("the window: notes-wanted, notes-now, the engine's notes, lines sent and closing", async () => {
  const w = await openNotes();
  assert.deepEqual(w.emitted[0], ["captions", "notes-wanted", undefined]);
  assert.equal(w.body(), "Decisions and tasks appear here as they are said.");
  assert.equal(w.doc.getElementById("notes-where").textContent, "Made on this device · not saved");
  assert.ok(w.doc.querySelector('#notes-save [data-save="open"]'), "the saving switch");
  assert.equal(w.doc.getElementById("ask").hidden, false);
  w.bridge.fire("notes-now", { notes: NOTES, model: null, ask: false });
  await settle();
  assert.match(w.body(), /We <b>agreed<\/b>/);
  await w.engine({ ...NOTES, decisions: [{ text: "Later", lines: [9] }] });
  assert.match(w.body(), /Later/);
  w.doc.querySelector("#notes-body li[data-lines]").click();
  assert.deepEqual(w.emitted.pop(), ["captions", "notes-show-lines", [9]]);
  w.doc.dispatchEvent(new w.page.window.KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
  await settle();
  assert.deepEqual(w.emitted.pop(), ["captions", "notes-window-closed", undefined]);
  assert.deepEqual(w.bridge.sent.filter(([n]) => n === "notes_window").pop(), ["notes_window", { open: false }]);
});

test("the end of a meeting reloads; after it, late events are dropped until a new run", async () => {
  const w = await openNotes();
  await w.engine({ kind: "state", state: "stopped" });
  assert.equal(w.reloads(), 1);
  assert.equal(w.page.window.sessionStorage.getItem("tavro-meeting-ended"), "1");
  const after = await openNotes({ store: { "tavro-meeting-ended": "1" } });
  assert.equal(after.page.window.sessionStorage.getItem("tavro-meeting-ended"), null, "the mark is taken at load");
  await after.engine(NOTES);
  assert.equal(after.body(), "Decisions and tasks appear here as they are said.", "the ended meeting's late notes are not shown");
  await after.engine({ kind: "state", state: "loading", what: "speech model" });
  await after.engine(NOTES);
  assert.match(after.body(), /We <b>agreed<\/b>/);
});

test("same-language captions: no question box, captions only, Make live notes failing", async () => {
  const w = await openNotes({ settings: { caption_language: "same" } });
  assert.equal(w.doc.getElementById("ask").hidden, true);
  assert.match(w.body(), /Same language captions don't load the translation model/);
  w.doc.querySelector('#notes-save [data-save="open"]').click();
  assert.equal(w.doc.querySelectorAll("#notes-save [data-save-choice]").length, 0, "only the captions are offered");
  w.doc.querySelector('[data-notes="take"]').click();
  await settle();
  assert.ok(w.bridge.sent.some(([n]) => n === "take_notes"));
  assert.match(w.body(), /The model for notes couldn't be loaded/);
  await w.engine({ kind: "notice", notice: "notes-loading" });
  assert.match(w.body(), /Loading the model for notes/);
});
