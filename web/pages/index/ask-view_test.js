// Asking in the captions window: the answer events reach the box, a late or foreign answer changes nothing,
// the floating field asks in the ask view, a new run forgets the last question, and the hint of getting ready,
// which the first words take away.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { openPage } = require("./testing/captions-page.js");
const { loadPage, closePages } = require("../../testing/page.js");
test.after(closePages);
const loaded = loadPage("index.html", { through: "pages/index/app.js" });
const { appLineTime } = loaded.globals;

test("a kept line's time on a 24-hour clock, nothing for a line gone", () => {
  const at = new Date(2026, 11, 28, 22, 42, 7).getTime();
  assert.equal(appLineTime({ at }, "en"), "22:42");
  assert.equal(appLineTime(null, "en"), "");
  assert.equal(appLineTime({ at: NaN }, "en"), "");
});

test("asking in the captions window", async () => {
  const { win, doc, got, send } = await openPage();
  const asks = () => got.invoked.filter((c) => c[0] === "ask");
  const bar = doc.getElementById("ask-bar");
  const input = bar.querySelector(".ab-in");
  assert.ok(input, "the floating field is drawn");
  input.value = "  <b>When</b> is it?  ";
  bar.querySelector("form").dispatchEvent(new win.Event("submit", { cancelable: true }));
  assert.equal(asks().length, 1);
  const { id, question } = asks()[0][1];
  assert.equal(question, "<b>When</b> is it?");
  const box = doc.getElementById("ask");
  assert.ok(box.classList.contains("busy"));
  assert.equal(doc.getElementById("notes").hidden, false, "the ask view opens");

  send({ kind: "answer", id: id + 1, outcome: "found", text: "not ours", lines: [] });
  assert.ok(box.classList.contains("busy"));
  send({ kind: "answer", id, outcome: "found", text: "<i>Friday</i>", lines: [4] });
  assert.ok(!box.classList.contains("busy"));
  assert.equal(box.querySelector(".ask-a").textContent, "<i>Friday</i>");
  assert.equal(box.querySelector("i"), null);
  assert.equal(box.querySelector(".ask-q span").textContent, "<b>When</b> is it?");
  assert.equal(box.querySelector(".ask-src").textContent, "ask.line", "a line the window lacks reads by its place");
  send({ kind: "answer", id, outcome: "not-said" });
  assert.equal(box.querySelector(".ask-none"), null, "a second answer changes nothing");

  send({ kind: "state", state: "loading", what: "start" });
  assert.equal(input.placeholder, "ask.placeholder_warm");
  assert.equal(box.querySelector(".ask-out").innerHTML, "", "a new run forgets the last question");
  assert.equal(box.querySelector(".ask-in").placeholder, "ask.placeholder_warm");
  send({ kind: "state", state: "listening" });
  assert.equal(input.placeholder, "ask.placeholder_warm", "asking still waits for the first words");
  send({ kind: "line", id: 0, source: "Hello.", target: "안녕하세요.", lang: { source: "en", target: "ko" } });
  assert.equal(input.placeholder, "ask.placeholder");
  assert.equal(box.querySelector(".ask-in").placeholder, "ask.placeholder");
  assert.equal(got.errors.length, 0, got.errors.join("\n"));
});
