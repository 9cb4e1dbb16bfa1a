// The room window's confirmation dialog on the real room page in jsdom, with a fake bridge answering the three
// commands and a hand-run clock: the review and its failures, the recipients' passes, sending and the answer,
// a line refined while the dialog is open, closing, and texts that hold markup.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { settle, closePages } = require("../../testing/page.js");
const { openRoom, EN } = require("./testing/room-page.js");
test.after(closePages);

const W = EN.confirmation;
const SNAP = { id: 7, revision: "a".repeat(64), source: "<b>마감</b>은 금요일", target: "The deadline is <i>Friday</i>" };
const R1 = "1234abcd" + "0".repeat(24);
const R2 = "feedbeef" + "0".repeat(24);

// host: the share's side of the commands, changed by the test between passes.
function host() {
  const h = { review: SNAP, recipients: [], card: null, sendError: null, statusError: null };
  h.answers = {
    confirmation_review: () => (h.review instanceof Error ? Promise.reject(h.review.message) : h.review),
    confirmation_status: () => (h.statusError ? Promise.reject(h.statusError) : { card: h.card, recipients: h.recipients }),
    confirmation_send: (args) => {
      if (h.sendError) return Promise.reject(h.sendError);
      h.card = { id: "c".repeat(32), recipient: args.recipient, response: null, caption: h.review };
      return { card: h.card, recipients: h.recipients };
    },
  };
  return h;
}

// openCard: the room page with a line's button in the flow, clicked.
async function openCard(h, options = {}) {
  const p = await openRoom(Object.assign({ answers: h.answers }, options));
  p.el("flow").insertAdjacentHTML("beforeend", '<button class="btn soft sm" data-confirmation="7">x</button>');
  p.el("flow").querySelector("[data-confirmation]").click();
  await settle();
  const dialog = () => p.doc.querySelector("dialog.confirmation-dialog");
  const part = (s) => dialog().querySelector(s);
  return Object.assign(p, {
    dialog,
    part,
    status: () => part("[role=status]").textContent,
    sendOff: () => part("[data-send]").disabled,
    options: () => [...part("select").options].map((o) => [o.value, o.textContent]),
    async pass() {
      p.tick(1000);
      await settle();
    },
  });
}

test("the dialog in its order, every text as text, the review filled in", async () => {
  const h = host();
  h.recipients = [R1];
  const p = await openCard(h);
  const d = p.dialog();
  assert.equal(d.getAttribute("aria-label"), W.title);
  assert.deepEqual(
    [...d.querySelectorAll("h2, p, label, button")].map((e) => e.tagName + (e.getAttribute("role") ? "/" + e.getAttribute("role") : "")),
    ["H2", "P", "P", "P", "LABEL", "P/status", "BUTTON", "BUTTON"],
  );
  assert.equal(d.querySelector("h2").textContent, W.title);
  assert.equal(p.part("[data-original]").textContent, W.original + ": " + SNAP.source);
  assert.equal(p.part("[data-translation]").textContent, W.translation + ": " + SNAP.target);
  assert.equal(d.querySelectorAll("b, i").length, 0, "speech and translation stay text");
  assert.deepEqual(p.sent("confirmation_review"), [{ id: 7 }, { id: 7 }]);
  assert.deepEqual(p.options(), [[R1, W.anonymous + " (1234abcd)"]]);
  assert.equal(p.status(), W.review);
  assert.equal(p.sendOff(), false);
});

test("a review that fails keeps send off and never polls", async () => {
  const cases = [
    ["retranslation-unavailable", W.retranslationUnavailable],
    ["final-caption-unavailable", W.unavailable],
    ["sharing-off", W.unavailable],
  ];
  for (const [error, shown] of cases) {
    const h = host();
    h.review = new Error(error);
    h.recipients = [R1];
    const p = await openCard(h);
    assert.equal(p.status(), shown, error);
    assert.equal(p.sendOff(), true, error);
    await p.pass();
    assert.equal(p.sent("confirmation_status").length, 0, error);
  }
});

test("no browser joined reads disconnected; a browser that joins is listed within a pass and keeps the pick", async () => {
  const h = host();
  const p = await openCard(h);
  assert.equal(p.status(), W.disconnected);
  assert.equal(p.sendOff(), true);
  h.recipients = [R1, R2];
  await p.pass();
  assert.deepEqual(p.options(), [
    [R1, W.anonymous + " (1234abcd)"],
    [R2, W.anonymous + " (feedbeef)"],
  ]);
  assert.equal(p.sendOff(), false);
  p.part("select").value = R2;
  h.recipients = ["<b>x</b>", R2];
  await p.pass();
  assert.equal(p.part("select").value, R2, "the earlier choice stays");
  assert.equal(p.part("select").querySelectorAll("b").length, 0);
  assert.equal(p.options()[0][1], W.anonymous + " (<b>x</b>)");
});

test("send: pending, then the answer; the recipient leaving; the card replaced", async () => {
  const h = host();
  h.recipients = [R1];
  const p = await openCard(h);
  p.part("[data-send]").click();
  p.part("[data-send]").click();
  await settle();
  assert.deepEqual(p.sent("confirmation_send"), [{ id: 7, revision: SNAP.revision, recipient: R1 }]);
  assert.equal(p.status(), W.pending);
  assert.equal(p.sendOff(), true);
  await p.pass();
  assert.equal(p.sendOff(), true, "one card per dialog");
  h.card = Object.assign({}, h.card, { response: "correct" });
  await p.pass();
  assert.equal(p.status(), W.correct);
  h.card = Object.assign({}, h.card, { response: "needs-correction" });
  await p.pass();
  assert.equal(p.status(), W.needs);
  h.card = Object.assign({}, h.card, { response: null });
  h.recipients = [];
  await p.pass();
  assert.equal(p.status(), W.disconnected);
  h.card = Object.assign({}, h.card, { id: "d".repeat(32) });
  await p.pass();
  assert.equal(p.status(), W.invalidated, "another card took its place");
  h.card = null;
  await p.pass();
  assert.equal(p.status(), W.invalidated, "the card expired");
});

test("a failed send shows invalidated and can be sent again; a failed pass goes on", async () => {
  const h = host();
  h.recipients = [R1];
  h.sendError = "caption-changed";
  const p = await openCard(h);
  p.part("[data-send]").click();
  await settle();
  assert.equal(p.status(), W.invalidated);
  assert.equal(p.sendOff(), false);
  h.sendError = null;
  p.part("[data-send]").click();
  await settle();
  assert.equal(p.status(), W.pending);
  h.statusError = "unavailable";
  await p.pass();
  assert.equal(p.status(), W.invalidated);
  h.statusError = null;
  await p.pass();
  assert.equal(p.status(), W.pending, "the passes went on");
});

test("a line refined while the dialog is open invalidates it and stops the passes", async () => {
  const h = host();
  h.recipients = [R1];
  const p = await openCard(h);
  h.review = Object.assign({}, SNAP, { revision: "b".repeat(64) });
  await p.pass();
  assert.equal(p.status(), W.invalidated);
  assert.equal(p.sendOff(), true);
  const passes = p.sent("confirmation_status").length;
  await p.pass();
  await p.pass();
  assert.equal(p.sent("confirmation_status").length, passes);
});

test("close, Escape and sharing stopped remove the dialog and its passes; a sample or a recording refuses it", async () => {
  for (const how of ["close", "escape", "nearby off"]) {
    const h = host();
    const p = await openCard(h);
    if (how === "close") p.part("[data-close]").click();
    else if (how === "escape") p.dialog().dispatchEvent(new p.win.Event("cancel", { cancelable: true }));
    else p.fire("nearby", { on: false, session: 1 });
    assert.equal(p.dialog(), null, how);
    const passes = p.sent("confirmation_status").length;
    await p.pass();
    assert.equal(p.sent("confirmation_status").length, passes, how);
  }
  const kept = await openCard(host());
  kept.key("Escape", { target: kept.part("[data-send]") });
  await settle();
  assert.equal(kept.got.fullscreen, true, "the dialog's Escape leaves full screen alone");
  const on = await openCard(host());
  on.fire("nearby", { on: true, session: 1 });
  assert.notEqual(on.dialog(), null, "sharing turned on leaves it open");
  for (const settings of [{ recording: "/tmp/a.wav" }, { profile: "talk" }]) {
    const p = await openCard(host(), { settings });
    assert.equal(p.dialog(), null, JSON.stringify(settings));
    assert.equal(p.sent("confirmation_review").length, 0);
  }
});
