// The start line's key for what is kept of a meeting, and the saving switch: its reports without a page, its
// faces and its work.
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

const { savingHtml } = loaded.globals;
const { JSDOM } = require("jsdom");
const EN = JSON.parse(fs.readFileSync(path.join(__dirname, "..", "i18n", "en.json"), "utf8"));
const t = (key, vars) => loaded.globals.i18nTranslate(EN, "en", key, vars, false);
const esc = loaded.globals.esc;
const face = (html) => {
  const root = new JSDOM("<div id=r>" + html + "</div>").window.document.getElementById("r");
  const text = root.textContent;
  return {
    root,
    text,
    buttons: [...root.querySelectorAll("[data-save]")].map((b) => b.getAttribute("data-save")),
    choices: [...root.querySelectorAll("[data-save-choice]")].map((c) => c.getAttribute("data-save-choice") + (c.checked ? "+" : "-")),
  };
};

test("the switch's faces", () => {
  const language = (code) => ({ ko: "Korean" })[code] || code;
  const base = { on: false, transcript: false, bilingual: false, bilingual_language: "ko", dir: "/home/u/Notes", mask: false, error: null };
  const cases = [
    ["off", base, {}, ["open", "library"], [], "Save this meeting's notes"],
    ["off, captions only", base, { captionsOnly: true }, ["open", "library"], [], "Save this meeting's captions"],
    ["card", base, { card: { transcript: false, bilingual: false } }, ["tell", "go", "cancel"], ["transcript-", "bilingual-"], "Save the notes of this meeting?"],
    ["card, captions only", base, { captionsOnly: true, card: {} }, ["tell", "go", "cancel"], [], "Save the captions of this meeting?"],
    ["card, no second language", { ...base, bilingual_language: null }, { card: {} }, ["tell", "go", "cancel"], ["transcript-"], "Also save the full captions"],
    ["on", { ...base, on: true, transcript: true }, {}, ["tell", "stop", "library"], ["transcript+", "bilingual-"], "Saving to this device"],
    ["on, captions only", { ...base, on: true, transcript: true }, { captionsOnly: true }, ["tell", "stop", "library"], [], "Saving to this device"],
  ];
  for (const [name, state, opts, buttons, choices, words] of cases) {
    const f = face(savingHtml(state, t, esc, { language, ...opts }));
    assert.deepEqual(f.buttons, buttons, name);
    assert.deepEqual(f.choices, choices, name);
    assert.ok(f.text.includes(words), name + ": " + words);
    if (!state.on) assert.ok(!f.text.includes("Saving to this device"), name);
  }
  const card = face(savingHtml({ ...base, mask: true }, t, esc, { language, card: {} }));
  const dir = card.root.querySelector(".save-dir");
  assert.deepEqual([dir.textContent, dir.title, dir.getAttribute("dir")], ["/home/u/Notes", "/home/u/Notes", "ltr"]);
  assert.ok(card.text.includes("Also write them in Korean, side by side"));
  assert.ok(card.text.includes("Phone, card and ID numbers and emails are saved as ••••."));
  const order = [".save-choice:nth-of-type(1)", ".save-hint", ".save-tell"].map((q) => card.root.innerHTML.indexOf(card.root.querySelector(q).outerHTML));
  const bilingual = card.root.innerHTML.indexOf(card.root.querySelectorAll(".save-choice")[1].outerHTML);
  assert.ok(order[0] < bilingual && bilingual < order[2], "the bilingual choice between the full captions and the reminder");
  assert.ok(!face(savingHtml({ ...base, on: true }, t, esc, { language })).text.includes(EN.notes.save.bilingual_hint), "no hint once on");
  const errors = [
    ["no-meeting", EN.notes.save.no_meeting],
    ["disk-full", EN.notes.save.disk_full],
    ["<boom>", "The notes could not be saved: <boom>"],
  ];
  for (const [error, want] of errors) assert.equal(face(savingHtml({ error }, t, esc)).root.querySelector(".save-error").textContent, want);
});

// mounted: the switch in a box of its own, over a fake bridge answering `answers` (a function or a value).
function mounted(answers = {}, captionsOnly = false) {
  const doc = new JSDOM("<div id=box></div><b id=head></b>").window.document;
  const sent = [];
  const listeners = {};
  const toasts = [];
  const said = [];
  const invoke = (name, args) => {
    sent.push([name, args]);
    const a = answers[name];
    if (a instanceof Error) return Promise.reject(a.message);
    return Promise.resolve(typeof a === "function" ? a(args) : a === undefined ? null : a);
  };
  const listen = (name, fn) => {
    listeners[name] = fn;
    return Promise.resolve();
  };
  mountSaving(doc.getElementById("box"), doc.getElementById("head"), {
    invoke, listen, t, esc, toast: (s) => toasts.push(s), captionsOnly: () => captionsOnly, changed: (s) => said.push(s),
  });
  const click = (action) => doc.querySelector('[data-save="' + action + '"]').click();
  const tick = (name, on) => {
    const input = doc.querySelector('[data-save-choice="' + name + '"]');
    input.checked = on;
    input.dispatchEvent(new doc.defaultView.Event("change", { bubbles: true }));
  };
  const fire = (name, payload) => listeners[name]({ payload });
  return { doc, sent, toasts, said, click, tick, fire, buttons: () => face(doc.getElementById("box").innerHTML).buttons };
}
const settle = () => new Promise((resolve) => setImmediate(resolve));

test("the switch: card, start with the ticks, stop, ticks while on, the notice and the library", async () => {
  const on = (args) => ({ on: args.on, transcript: args.transcript, bilingual: args.bilingual, bilingual_language: "ko" });
  const s = mounted({ notes_saving_status: { on: false, bilingual_language: "ko", dir: "/n", mask: false }, notes_saving_set: on });
  await settle();
  assert.equal(s.doc.getElementById("head").textContent, "Made on this device · not saved");
  s.click("open");
  s.tick("transcript", true);
  s.click("tell");
  s.click("go");
  await settle();
  assert.deepEqual(s.sent.filter(([n]) => n !== "notes_saving_status"), [
    ["tell_participants", { saving: true }],
    ["notes_saving_set", { on: true, transcript: true, bilingual: false }],
  ]);
  assert.equal(s.doc.getElementById("head").textContent, "Saving on this device");
  assert.deepEqual(s.buttons(), ["tell", "stop", "library"], "the answer closes the card");
  s.sent.length = 0;
  s.tick("bilingual", true);
  await settle();
  s.click("tell");
  s.click("library");
  assert.deepEqual(s.sent, [
    ["notes_saving_set", { on: true, transcript: true, bilingual: true }],
    ["tell_participants", undefined],
    ["open_window", { label: "saved" }],
  ]);
  s.sent.length = 0;
  s.click("stop");
  s.fire("notes-saving", { on: false }); // the stop's own event is not the meeting's end
  await settle();
  assert.deepEqual(s.sent, [["notes_saving_set", { on: false, transcript: false, bilingual: false }]]);
  assert.deepEqual(s.toasts, []);
  s.click("open");
  s.click("cancel");
  assert.deepEqual(s.buttons(), ["open", "library"]);
  assert.ok(s.said.length > 0 && s.said.every((x) => typeof x.on === "boolean"));
});

test("the switch: the meeting's end, refusals, captions only and the mask", async () => {
  const s = mounted({ notes_saving_status: { on: true, transcript: false }, notes_saving_set: new Error("viewing") });
  await settle();
  s.fire("notes-saving", { on: false });
  assert.deepEqual(s.toasts, [EN.notes.save.ended], "saving that stops by itself: the meeting ended");
  s.fire("notes-saving", { on: false, error: "disk-full" });
  s.click("open");
  s.click("go");
  await settle();
  assert.deepEqual(s.toasts.slice(1), [EN.notes.save.viewing]);
  assert.ok(s.doc.querySelector('[data-save="go"]'), "a viewing refusal leaves the card and the state alone");

  const ended = mounted({ notes_saving_status: new Error("broken"), notes_saving_set: new Error("no-meeting") }, true);
  await settle();
  assert.deepEqual(ended.buttons(), ["open", "library"], "a failed status draws the off face");
  ended.click("open");
  assert.deepEqual(face(ended.doc.getElementById("box").innerHTML).choices, [], "captions only: no choices");
  ended.click("tell");
  ended.click("go");
  await settle();
  assert.deepEqual(ended.sent.slice(-2), [["tell_participants", { saving: true }], ["notes_saving_set", { on: true, transcript: true, bilingual: false }]]);
  assert.deepEqual(ended.buttons(), ["open", "library"], "no meeting: the card closes");
  assert.equal(ended.doc.querySelector(".save-error").textContent, EN.notes.save.no_meeting);

  const failing = mounted({ notes_saving_status: {}, notes_saving_set: new Error("denied") });
  await settle();
  failing.click("open");
  failing.click("go");
  await settle();
  assert.ok(failing.doc.querySelector('[data-save="go"]'), "another failure keeps the card open");
  assert.equal(failing.doc.querySelector(".save-error").textContent, "The notes could not be saved: denied");
  failing.fire("settings", { mask_personal: true });
  assert.ok(failing.doc.querySelector(".save-masked"), "the mask follows the settings");
});
