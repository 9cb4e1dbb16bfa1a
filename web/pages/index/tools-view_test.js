// The captions window's alerts, speakers and sharing on the whole page: engine events in, the header, the
// history and the cards out.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { openPage } = require("./testing/captions-page.js");

const tick = async (n = 3) => {
  for (let i = 0; i < n; i++) await new Promise((resolve) => setImmediate(resolve));
};
const settings = (more = {}) => ({ settings: { ui_language: "en", profile: "meeting", mode: "online", source: "system", ...more }, pair: { source: "en", target: "ko" } });
const line = (id, speaker, source) => ({ kind: "line", id, source, target: "번역 " + id, lang: { source: "en", target: "ko" }, speaker, at: Date.now() });

test("turning voices off drops every speaker chip and every line's speaker", async () => {
  const { doc, win, got, send } = await openPage({ answers: { caption_sample: "idle" } });
  send({ kind: "state", state: "listening" });
  send({ kind: "speakers-agreed" });
  for (const [id, sp] of [[1, 1], [2, 2], [3, 3]]) send(line(id, sp, "Line " + id));
  await tick();
  assert.ok(doc.querySelectorAll("#hist .chip[data-s]").length >= 3, "each row carries its speaker");
  assert.equal(doc.getElementById("voices").classList.contains("on"), true);
  doc.getElementById("voices").click();
  await tick();
  assert.equal(JSON.stringify(got.invoked.filter((c) => c[0] === "set_consent").at(-1)), JSON.stringify(["set_consent", { voices: false, names: false }]));
  assert.equal(doc.querySelectorAll("#hist .chip").length, 0);
  const lines = win.eval("window.tavroCaptions").linesKept();
  assert.equal(lines, 3);
  assert.equal(doc.getElementById("chip").hidden, true);
  assert.equal(doc.getElementById("ppl").children.length, 0);
  assert.equal(got.errors.length, 0, got.errors.join("\n"));
  win.close();
});

test("a name called and an alert word in the header; a keyword never hides someone speaking to the user", async () => {
  const { doc, win, got, send } = await openPage({ answers: { caption_sample: "idle", get_settings: settings({ keywords: "budget" }) } });
  send({ kind: "state", state: "listening" });
  send(line(1, 1, "Jo, what do you think?"));
  send({ kind: "name-called", line: 1, name: "Jo", addressed: true });
  await tick();
  const call = doc.getElementById("call");
  assert.equal(call.hidden, false);
  assert.equal(doc.getElementById("l1").classList.contains("called"), true, "the history row is tagged");
  send(line(2, 2, "The budget is tight."));
  await tick();
  assert.equal(doc.getElementById("kw-call").hidden, true, "the addressed name stays");
  assert.equal(call.hidden, false);
  call.click();
  await tick();
  assert.equal(call.hidden, true);
  assert.equal(doc.getElementById("panel").classList.contains("open"), true, "the history opens at the line");
  send(line(3, 2, "Budget again."));
  await tick();
  assert.equal(doc.getElementById("kw-call").hidden, false);
  assert.equal(got.errors.length, 0, got.errors.join("\n"));
  win.close();
});

test("the sharing card shows the code the core made, as an image", async () => {
  const svg = '<svg xmlns="http://www.w3.org/2000/svg"><rect width="1" height="1"/></svg>';
  const status = { on: true, session: 1, viewers: 0, qr: svg, url: "http://192.168.0.9:7000/abc", talk: false };
  const { doc, win, got } = await openPage({ answers: { caption_sample: "idle", nearby_networks: [{ ip: "192.168.0.9", interface: "wlan0", chosen: true }], nearby_start: status } });
  doc.getElementById("keywords-tool").click();
  doc.getElementById("share-tool").click();
  await tick();
  assert.equal(doc.getElementById("keywords").hidden, true, "opening the sharing card closes the keyword editor");
  assert.equal(doc.getElementById("sharing-net").hidden, true, "one network: no choice");
  doc.getElementById("sharing-start").click();
  await tick(6);
  const start = got.invoked.find((c) => c[0] === "nearby_start");
  assert.equal(start[1].address, null);
  assert.equal(typeof start[1].labels.confirmation, "object");
  assert.equal(doc.getElementById("sharing-on").hidden, false);
  assert.match(doc.getElementById("sharing-qr").getAttribute("src"), /^data:image\/svg\+xml/);
  assert.equal(doc.getElementById("sharing-url").textContent, "http://192.168.0.9:7000/abc");
  assert.equal(doc.getElementById("sharing-pill").hidden, false);
  assert.equal(got.errors.length, 0, got.errors.join("\n"));
  win.close();
});
