// The snap board's page: the payload made safe, and the page in jsdom asking for the last payload on load.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const fs = require("node:fs");
const path = require("node:path");
const { loadPage, fakeBridge, flush } = require("../../testing/page.js");
const loaded = loadPage("snapboard.html", { through: "pages/snapboard/snapboard.js" });
const { snapBoard } = loaded.globals;

const html = fs.readFileSync(path.join(__dirname, "../../snapboard.html"), "utf8");
const body = html.slice(html.indexOf("<body>") + 6, html.indexOf("<script"));

test("snapBoard: top only when asked for, the text always a string", () => {
  assert.deepEqual(snapBoard({ edge: "left", text: "" }), { edge: "bottom", text: "" });
  assert.deepEqual(snapBoard(undefined), { edge: "bottom", text: "" });
  assert.deepEqual(snapBoard(null), { edge: "bottom", text: "" });
  assert.deepEqual(snapBoard({ edge: "top", text: "Release to dock at the top of the screen" }), {
    edge: "top",
    text: "Release to dock at the top of the screen",
  });
  assert.deepEqual(snapBoard({ edge: "bottom", text: 7 }), { edge: "bottom", text: "7" });
  assert.deepEqual(snapBoard({ edge: "TOP" }), { edge: "bottom", text: "" });
});

function board(answer) {
  const bridge = fakeBridge({ snap_board: answer });
  const run = loadPage("snapboard.html", { through: "pages/snapboard/snapboard.js", body: "", 
    root: ' data-page="snapboard"',
    body,
    prepare: (w) => (w.tavro = bridge),
  });
  return { run, bridge };
}

test("the page asks for the last payload on load and shows it", async () => {
  const { run, bridge } = board({ edge: "top", text: "Release to dock at the top of the screen" });
  await flush();
  assert.deepEqual(bridge.sent[0][0], "snap_board");
  assert.equal(run.document.getElementById("board").dataset.edge, "top");
  assert.equal(run.document.getElementById("text").textContent, "Release to dock at the top of the screen");
  assert.deepEqual(run.errors, []);
});

test("no payload yet leaves the board at the bottom; snapShow shows a hostile line as text", async () => {
  const { run } = board(null);
  await flush();
  const el = run.document.getElementById("board");
  assert.equal(el.dataset.edge, "bottom");
  run.window.snapShow({ edge: "bottom", text: "<img src=x onerror=alert(1)>" });
  assert.equal(run.document.getElementById("text").textContent, "<img src=x onerror=alert(1)>");
  assert.equal(el.querySelector("img"), null);
  run.window.snapShow({ edge: "top", text: "up" });
  assert.equal(el.dataset.edge, "top");
  assert.equal(el.querySelector("svg path").getAttribute("d"), "M12 4v11M7 10l5 5 5-5M4 20h16");
  assert.deepEqual(run.errors, []);
});

test("a failing question is ignored", async () => {
  const { run } = board(new Error("no"));
  await flush();
  assert.equal(run.document.getElementById("board").dataset.edge, "bottom");
  assert.deepEqual(run.errors, []);
});
