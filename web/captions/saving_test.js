// The start line's key for what is kept of a meeting, and the saving switch's reports while it is not built.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const fs = require("node:fs");
const path = require("node:path");
const { flatten } = require("../test/testing/pack_check.js");
const { loadPage } = require("../testing/page.js");
const loaded = loadPage("index.html", { through: "captions/saving.js" });
const { REMINDER_KEYS, reminderKey, mountSaving } = loaded.globals;

test("the start line by what is kept", () => {
  const cases = [
    [{}, "captions.reminder"],
    [{ saving: false, transcript: true, captionsOnly: true }, "captions.reminder"],
    [{ saving: true }, "captions.reminder_saving_notes"],
    [{ saving: true, transcript: true }, "captions.reminder_saving_transcript"],
    [{ saving: true, captionsOnly: true }, "captions.reminder_saving_captions"],
    [{ saving: true, transcript: true, captionsOnly: true }, "captions.reminder_saving_captions"],
    [{ viewing: true, saving: true, transcript: true }, "captions.viewing_reminder"],
    [{ viewing: true, keeping: true }, "captions.viewing_reminder_keeping"],
    [{ keeping: true }, "captions.reminder"],
  ];
  for (const [state, want] of cases) assert.equal(reminderKey(state), want, JSON.stringify(state));
  assert.equal(reminderKey(), "captions.reminder");
});

test("the six keys, each with a text in every language pack", () => {
  assert.equal(new Set(REMINDER_KEYS).size, 6);
  const i18n = path.join(__dirname, "..", "i18n");
  for (const file of fs.readdirSync(i18n).filter((f) => f !== "index.json" && f.endsWith(".json"))) {
    const pack = JSON.parse(fs.readFileSync(path.join(i18n, file), "utf8"));
    const leaves = flatten(pack);
    for (const key of REMINDER_KEYS) assert.ok(leaves.has(key), `${file}: ${key}`);
  }
});

test("the switch reports that nothing is saved", () => {
  const said = [];
  const redraw = mountSaving(null, null, { changed: (s) => said.push(s) });
  redraw();
  redraw.redraw();
  assert.deepEqual(said.map((s) => s.on), [false, false], "a report on each redraw, none while mounting");
  assert.doesNotThrow(() => mountSaving(null, null).redraw());
});
