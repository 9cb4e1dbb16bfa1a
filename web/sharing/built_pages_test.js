// The nearby share's two pages as a browser reads them: built by the program's own builders from words that
// hold "&", "<", ">", quotes and placeholder names, then parsed by jsdom. Every word reads back as it was sent,
// the JSON lists in data-packs read back as the same JSON, and the language buttons are named as the host sees
// them.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const { JSDOM } = require("jsdom");

const built = JSON.parse(execFileSync(process.env.TAVRO_SHARING_BUILT_PAGES, { encoding: "utf8" }));
const viewer = new JSDOM(built.viewer).window.document;
const listener = new JSDOM(built.listener).window.document;

test("the viewer page reads back the host's words and the five confirmation packs", () => {
  const root = viewer.documentElement;
  assert.equal(viewer.title, built.texts.title);
  assert.equal(viewer.getElementById("status").textContent, built.texts.title);
  assert.equal(viewer.getElementById("cur").textContent, built.texts.waiting);
  assert.equal(root.dataset.waiting, built.texts.waiting);
  assert.equal(viewer.getElementById("made").textContent, built.texts.made_server, "translation on a server");
  assert.equal(root.dataset.madeLocal, built.texts.made);
  assert.equal(root.dataset.base, "/0123456789abcdef0123456789abcdef/");
  assert.deepEqual(JSON.parse(root.dataset.packs), built.confirmation_packs);
  assert.deepEqual(JSON.parse(root.dataset.packs).map((p) => p.lang), ["en", "es", "ko", "ja", "zh"]);
  assert.deepEqual(
    [root.dataset.theme, root.dataset.font, root.dataset.spacing, root.dataset.contrast],
    ["light", "dyslexic", "wide", "yellow"],
  );
  assert.equal(viewer.querySelectorAll("script").length, 2, "no script but the two files");
  assert.deepEqual(
    [...viewer.querySelectorAll("script")].map((s) => s.getAttribute("src")),
    ["/0123456789abcdef0123456789abcdef/viewer.js", "/0123456789abcdef0123456789abcdef/confirmation-viewer.js"],
  );
  assert.equal(viewer.querySelectorAll("style, [style]").length, 0, "no inline style");
});

test("the listener page reads back its packs as the same JSON", () => {
  const root = listener.documentElement;
  assert.deepEqual(JSON.parse(root.dataset.packs), built.packs);
  assert.equal(root.dataset.onServer, "0");
  assert.equal(listener.getElementById("made").textContent, built.texts.made);
  assert.equal(listener.querySelector('[data-w="pick"]').textContent, built.texts.pick);
  assert.equal(listener.querySelector('label[data-w="page_language"]').textContent, built.texts.page_language);
  assert.equal(listener.getElementById("words").getAttribute("aria-label"), built.texts.page_language);
  assert.equal(listener.getElementById("cur").textContent, built.texts.waiting);
  assert.equal(listener.querySelectorAll("script").length, 1);
});

test("the language buttons are named, marked and voiced as the talk offers them", () => {
  const buttons = [...listener.querySelectorAll("#langs > button")];
  assert.deepEqual(
    buttons.map((b) => [b.dataset.name, b.dataset.lang, b.lang, b.dataset.speech ?? null]),
    [
      ["한국어", "ko", "ko", null],
      ["fr", "fr", "fr", "1"],
      ["EN", "EN", "EN", null],
      ["English", "en", "en", null],
    ],
  );
  assert.deepEqual(
    buttons.map((b) => b.querySelector('[data-w="original"]')?.textContent ?? null),
    [null, null, null, built.texts.original],
  );
  assert.equal(buttons[3].textContent, "English " + built.texts.original);
});
