// The ⋯ menu in the captions window: it draws the page's offered tools and a row clicks its tool's button.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { openPage } = require("./testing/captions-page.js");

const tick = () => new Promise((resolve) => setImmediate(resolve));

test("the captions window's ⋯ menu", async () => {
  const { doc, got } = await openPage();
  doc.getElementById("more-tool").click();
  await tick();
  const menu = doc.getElementById("more-menu");
  assert.equal(menu.hidden, false);
  const rows = [...menu.querySelectorAll("[data-src]")].map((b) => b.dataset.src);
  assert.ok(rows.includes("saved-tool") && rows.includes("settings") && rows.includes("history"), rows.join(","));
  assert.ok(!rows.includes("subtitles-tool"), "a watching tool is not offered in a meeting");
  assert.ok(menu.querySelector('[data-act="position"]'), "the View rows");
  menu.querySelector('[data-src="saved-tool"]').click();
  for (let i = 0; i < 3; i++) await tick();
  assert.equal(menu.hidden, true);
  assert.equal(JSON.stringify(got.invoked.filter((c) => c[0] === "open_window").at(-1)), JSON.stringify(["open_window", { label: "saved" }]));
  doc.getElementById("more-tool").click();
  await tick();
  menu.querySelector('[data-act="position"][data-value="top"]').click();
  for (let i = 0; i < 3; i++) await tick();
  assert.equal(JSON.stringify(got.invoked.filter((c) => c[0] === "save_settings").at(-1)), JSON.stringify(["save_settings", { patch: { caption_position: "top", caption_mini: false } }]));
  assert.equal(got.errors.length, 0, got.errors.join("\n"));
});
