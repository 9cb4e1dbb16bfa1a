// Contributions over a fake bridge: the lines that can be sent, the consent before the switch turns on, the
// waiting count and its event, the review's cards, masking, send and its refusals, and the deletion dialog.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { openSettings, flush } = require("./testing/settings-page.js");
const { loadPage } = require("../../testing/page.js");
const loaded = loadPage("settings.html", { through: "pages/settings/improve.js" });
const { improveSendable, improveEdit, improveRemove, improveSendWords } = loaded.globals;

const LINES = [
  { pair: "en-ko", source: "Hello", translation: "안녕", app_version: "0.1.0", model_id: "m" },
  { pair: "en-ko", source: "<b>Bye</b>", translation: "잘 가", correction: "안녕히", app_version: "0.1.0", model_id: "m" },
];

test("the lines that can be sent, edits and removal on a copy", () => {
  assert.deepEqual(improveSendable([{ source: " ", translation: "x" }, { source: "a", translation: "" }, null]), []);
  const emptied = improveEdit(LINES, 1, "correction", "  ");
  assert.equal(LINES[1].correction, "안녕히", "the original stays");
  assert.deepEqual(improveSendable(emptied)[1], { pair: "en-ko", source: "<b>Bye</b>", translation: "잘 가", app_version: "0.1.0", model_id: "m" },
    "an emptied correction goes as only marked wrong");
  assert.equal("correction" in improveEdit(LINES, 0, "correction", "new")[0], false, "no correction where there was none");
  assert.deepEqual(improveRemove(LINES, 0), [LINES[1]]);
  assert.deepEqual(["no-server", "off", "rate_limited", "boom"].map(improveSendWords), ["unavailable", "unavailable", "rate_limited", "failed"]);
});

async function open(over = {}, answers = {}) {
  const p = await openSettings({
    hash: "#notes", over: Object.assign({ show_advanced: true }, over),
    answers: Object.assign({ report_wanted: false, crash_wanted: false, privacy_check: { connections: [], features: {}, policy: {} }, improve_count: 2, improve_preview: LINES }, answers),
  });
  await flush();
  return p;
}

test("turning the switch on asks first: Not now changes nothing, Turn on saves", async () => {
  const p = await open({ improve: false });
  const sw = () => p.doc.querySelector('#row-improve [role="switch"]');
  sw().click();
  assert.ok(p.$("improve-consent"));
  assert.equal(p.$("improve-consent").querySelectorAll(".app-modal-body").length, 5);
  p.$("improve-consent-no").click();
  await flush();
  assert.equal(p.sent("save_settings").filter((a) => "improve" in a.patch).length, 0);
  sw().click();
  p.$("improve-consent-yes").click();
  await flush();
  assert.deepEqual(p.sent("save_settings").filter((a) => "improve" in a.patch).map((a) => a.patch.improve), [true]);
});

test("the waiting count, and the event that replaces it", async () => {
  const p = await open({ improve: true });
  assert.equal(p.$("improve-count").textContent, "2 lines waiting for your review.");
  p.bridge.fire("improve", 0);
  assert.equal(p.$("improve-count").textContent, "No lines waiting.");
});

test("the review: cards as text, masking asks again, an emptied review cannot be sent", async () => {
  const p = await open({ improve: true });
  p.$("improve-open").click();
  await flush();
  assert.deepEqual(p.sent("improve_preview"), [{ masking: true, speakers: [] }]);
  const cards = p.$("improve-cards").querySelectorAll(".improve-card");
  assert.equal(cards.length, 2);
  assert.equal(cards[1].querySelector('[data-field="source"]').value, "<b>Bye</b>");
  assert.equal(p.$("improve-cards").querySelector("b"), null);
  assert.equal(cards[0].querySelector('[data-field="correction"]'), null);
  assert.equal(p.$("improve-send").disabled, false);
  for (const card of p.$("improve-cards").querySelectorAll(".improve-card")) {
    const box = card.querySelector('[data-field="translation"]');
    box.value = " ";
    box.dispatchEvent(new p.window.Event("input"));
  }
  assert.equal(p.$("improve-send").disabled, true, "nothing left to send");
  p.$("improve-masking").click();
  await flush();
  assert.deepEqual(p.sent("improve_preview").at(-1), { masking: false, speakers: [] });
  p.$("improve-cards").querySelector(".improve-remove").click();
  p.$("improve-cards").querySelector(".improve-remove").click();
  assert.equal(p.$("improve-send").disabled, true);
});

test("send: what is left, the thanks, partial, and the refusals", async (t) => {
  await t.test("sent", async () => {
    const p = await open({ improve: true }, { improve_send: 2 });
    p.$("improve-open").click();
    await flush();
    const box = p.$("improve-cards").querySelectorAll('[data-field="correction"]')[0];
    box.value = "";
    box.dispatchEvent(new p.window.Event("input"));
    p.$("improve-send").click();
    assert.equal(p.$("improve-msg").textContent, "Sending…");
    await flush();
    assert.equal(p.sent("improve_send")[0].lines.length, 2);
    assert.equal("correction" in p.sent("improve_send")[0].lines[1], false);
    assert.equal(p.$("improve-done").textContent, "Sent 2 lines. Thank you.");
    assert.equal(p.$("improve-send"), null);
    assert.ok(p.sent("improve_count").length >= 2, "the count asked again");
  });
  await t.test("partial", async () => {
    const p = await open({ improve: true }, { improve_send: new Error("partial") });
    p.$("improve-open").click();
    await flush();
    p.$("improve-send").click();
    await flush();
    assert.equal(p.$("improve-done").textContent, "Some lines were sent, but not all. The rest were dropped so nothing is sent twice.");
  });
  for (const [code, words] of [
    ["no-server", "This version of Tavro can't send lines. Nothing was sent."],
    ["rate_limited", "Too many lines were sent today. Nothing was sent; try again tomorrow."],
    ["<i>x</i>", "Couldn't send the lines. Nothing was sent."],
  ]) {
    await t.test(code, async () => {
      const p = await open({ improve: true }, { improve_send: new Error(code) });
      p.$("improve-open").click();
      await flush();
      p.$("improve-send").click();
      await flush();
      assert.equal(p.$("improve-msg").textContent, words);
      assert.equal(p.$("improve-send").disabled, false, "usable again");
    });
  }
});

test("delete what I sent: offered with a contributor id even with the switch off", async () => {
  const p = await open({ improve: false, improve_contributor: "c-1" }, { improve_delete: 4 });
  const row = p.$("row-improve_delete");
  assert.equal(row.hidden, false);
  p.$("improve-delete-open").click();
  assert.ok(p.$("improve-delete"));
  p.$("improve-delete-go").click();
  await flush();
  assert.equal(p.$("improve-delete-msg").textContent, "Deleted 4 lines.");
  assert.equal(p.$("improve-delete-go").disabled, true);
  const q = await open({ improve: false, improve_contributor: "" });
  assert.equal(q.$("row-improve_delete").hidden, true);
});
