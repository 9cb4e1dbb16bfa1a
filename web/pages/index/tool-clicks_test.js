// The tools that open a window or save a setting: what each click asks the core, and a failure's words.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { JSDOM } = require("jsdom");
const { loadPage } = require("../../testing/page.js");
const loaded = loadPage("index.html", { through: "pages/index/tool-clicks.js" });
const { TOOL_CLICKS, wireToolClicks } = loaded.globals;

const tick = () => new Promise((resolve) => setImmediate(resolve));

function page(fails = []) {
  const ids = Object.keys(TOOL_CLICKS);
  const dom = new JSDOM("<!doctype html>" + ids.map((id) => `<button id="${id}"></button>`).join(""));
  const calls = [];
  const said = [];
  const settings = { my_words: true, caption_mini: false };
  const invoke = (name, args) => {
    calls.push([name, args]);
    return fails.includes(name) ? Promise.reject(new Error("refused: " + name)) : Promise.resolve(null);
  };
  wireToolClicks(dom.window.document, { invoke, settings: () => settings, say: (s) => said.push(s), t: (k) => k });
  const click = (id) => dom.window.document.getElementById(id).click();
  return { calls, said, click };
}

test("each tool asks the core for its own window or setting", () => {
  const cases = [
    ["glossary-tool", ["open_window", { label: "settings", page: "translation" }]],
    ["speech-tool", ["open_window", { label: "speak" }]],
    ["boost-tool", ["open_window", { label: "settings", page: "captions" }]],
    ["saved-tool", ["open_window", { label: "saved" }]],
    ["settings", ["open_window", { label: "settings" }]],
    ["report-tool", ["report_open", undefined]],
    ["tell", ["tell_participants", undefined]],
    ["my-words-tool", ["save_settings", { patch: { my_words: false } }]],
    ["mini-tool", ["save_settings", { patch: { caption_mini: true } }]],
  ];
  for (const [id, want] of cases) {
    const p = page();
    p.click(id);
    assert.deepEqual(p.calls, [want], id);
  }
});

test("failures: opening a window is quiet, telling and saving say so", async () => {
  const p = page(["open_window", "report_open", "tell_participants", "save_settings"]);
  for (const id of Object.keys(TOOL_CLICKS)) p.click(id);
  await tick();
  assert.deepEqual(p.said, ["captions.tell.failed", "refused: save_settings", "refused: save_settings"]);
});
