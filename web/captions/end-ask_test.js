// Ending a meeting: when the end button asks first, and how every answer of the modal (or its failing) reads.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const { loadPage } = require("../testing/page.js");
const loaded = loadPage("index.html", { through: "captions/end-ask.js" });
const { endAsks, askToEnd } = loaded.globals;

test("the end button asks first only while a meeting is under way", () => {
  for (const state of ["loading", "listening", "waiting", "permission", "paused"]) {
    assert.equal(endAsks(state, "meeting"), true, state);
    assert.equal(endAsks(state, "talk"), true, state);
    assert.equal(endAsks(state, undefined), true, state);
    assert.equal(endAsks(state, "viewing"), false, state);
  }
  for (const state of ["stopped", "failed", "", undefined, "LISTENING"]) assert.equal(endAsks(state, "meeting"), false, String(state));
});

test("the answers of the question", async () => {
  const t = (key) => "[" + key + "]";
  const asked = [];
  const answering = (answer) => (request) => (asked.push(request), Promise.resolve(answer));
  const cases = [
    [answering("end"), "end"],
    [answering("keep"), "keep"],
    [answering("save"), "save"],
    [answering(undefined), "keep"],
    [answering("close"), "keep"],
    [() => Promise.reject(new Error("no dialog")), "end"],
    [() => { throw new Error("no dialog"); }, "end"],
    [null, "end"],
  ];
  for (const [ask, want] of cases) assert.equal(await askToEnd({ t, ask, room: null }), want, String(ask));
  const room = { grow: () => true, shrink: () => {} };
  await askToEnd({ t, ask: answering("keep"), room });
  const request = asked[asked.length - 1];
  assert.equal(request.title, "[phone.stop.title]");
  assert.equal(request.cancel, "keep", "Escape keeps listening");
  assert.deepEqual(request.choices.map((c) => [c.id, c.style]), [["end", "danger"], ["keep", ""]]);
  assert.equal(request.room, room);
});
