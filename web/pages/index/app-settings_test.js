// The captions window's settings application, its pure rules: the root classes, the words heard and the tools
// in each mode.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { loadPage } = require("../../testing/page.js");
const app = loadPage("index.html", { through: "pages/index/app-settings.js" }).globals;

test("the root classes, the words heard and the tools in each mode", () => {
  const on = (s) => Object.keys(app.rootClasses(s)).filter((k) => app.rootClasses(s)[k]).sort();
  const shown = (s) => Object.keys(app.toolsShown(s)).filter((k) => app.toolsShown(s)[k]);
  const online = { profile: "meeting", mode: "online", source: "system" };
  assert.deepEqual(on(online), ["bubbles"]);
  assert.deepEqual(on({ ...online, translation: "cloud", explain_terms: false }), ["bubbles", "no-terms", "stronger"]);
  assert.deepEqual(on({ ...online, caption_language: "same", translation: "cloud" }), ["bubbles", "same"], "no stronger model for same-language");
  assert.deepEqual(on({ profile: "talk", caption_language: "same" }), ["bubbles"], "same-language never applies to a talk");
  assert.deepEqual(on({ profile: "viewing" }), ["viewing"]);
  assert.deepEqual(on({ ...online, caption_mini: true }), ["mini"], "mini captions follow caption_mini, as the core's window does");
  assert.deepEqual(on({ ...online, caption_mini: true, caption_position: "top" }), ["mini"], "and take the window whatever its docking");
  assert.deepEqual(on({ profile: "viewing", caption_mini: true }), ["viewing"], "never while watching");
  assert.deepEqual(on({ ...online, caption_position: "top" }), ["bubbles", "top"]);
  assert.deepEqual(on({ ...online, caption_position: "bottom" }), ["bubbles", "dock-bottom"]);

  assert.equal(app.showEnglishFor(online), true);
  assert.equal(app.showEnglishFor({ ...online, show_english: false }), false);
  assert.equal(app.showEnglishFor({ ...online, caption_language: "same" }), false);
  assert.equal(app.showEnglishFor({ profile: "viewing" }), false, "the band shows the words heard only when chosen");
  assert.equal(app.showEnglishFor({ profile: "viewing", show_english_chosen: true }), true);

  const viewingTools = shown({ profile: "viewing" });
  for (const id of ["video-lang", "subtitles-tool", "file-tool"]) assert.ok(viewingTools.includes(id), id);
  for (const id of ["mini-tool", "tell", "mark-tool", "recall", "notes-tool", "my-words-tool", "reply-tool"]) assert.ok(!viewingTools.includes(id), id);
  const meetingTools = shown(online);
  assert.ok(meetingTools.includes("my-words-tool") && meetingTools.includes("recall") && !meetingTools.includes("video-lang"));
  assert.ok(!shown({ profile: "meeting", mode: "room", source: "mic" }).includes("my-words-tool"), "my words only online");
  assert.ok(!shown({ ...online, caption_language: "same" }).includes("recall"));

  for (const mode of app.MODE_IDS) assert.match(app.endLabelKey(mode), /^captions\.bar\.end_/);
  assert.equal(app.endLabelKey(app.modeOf({ profile: "viewing" })), "captions.bar.end_watching");
  assert.equal(app.endLabelKey(undefined), "captions.bar.end_online");
});
