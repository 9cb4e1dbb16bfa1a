// The account card over a fake bridge: its view of each status, the status asked when it is drawn and after
// each command, a sign-in in the page's language held while the browser has it and cancelled from the card, each
// failure word as its sentence, and signing out.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { openSettings, flush } = require("./testing/settings-page.js");

const SIGNED_OUT = { server: true, account: null, sign_in_off: false, team_glossary: null };
const SIGNED_IN = { server: true, account: "someone@example.com", sign_in_off: false, team_glossary: 12 };

async function card(first, answers = {}, language = "en") {
  let status = first;
  const p = await openSettings({
    hash: "#general", language,
    answers: Object.assign({ report_wanted: false, crash_wanted: false, account_status: () => status }, answers),
  });
  await flush();
  p.setStatus = (s) => (status = s);
  p.shown = () => ({
    line: p.$("account-line").textContent,
    glossary: p.$("account-glossary").hidden ? null : p.$("account-glossary").textContent,
    button: p.$("account-button").hidden ? null : p.$("account-button").textContent,
  });
  return p;
}

test("accountCardView: the line, the team glossary and the button of each status", async () => {
  const p = await card(SIGNED_OUT);
  const view = p.run.global("accountCardView");
  const rows = [
    [null, {}, "checking", null, null],
    [{ server: false, account: null }, {}, "unavailable", null, null],
    [SIGNED_OUT, {}, "signed_out", null, "sign_in"],
    [{ ...SIGNED_OUT, sign_in_off: true }, {}, "sign_in_off", null, "sign_in"],
    [SIGNED_IN, {}, "signed_in", "team_glossary", "sign_out"],
    [{ ...SIGNED_IN, team_glossary: null }, {}, "signed_in", null, "sign_out"],
    [SIGNED_OUT, { busy: "sign_in" }, "waiting", null, "cancel"],
    [SIGNED_OUT, { failure: { command: "sign_in", error: "timed-out" } }, "failed.timed_out", null, "sign_in"],
    [SIGNED_OUT, { failure: { command: "sign_in", error: "the browser could not be opened" } }, "failed.other", null, "sign_in"],
    [SIGNED_IN, { failure: { command: "sign_out", error: "task failed" } }, "failed.sign_out", "team_glossary", "sign_out"],
  ];
  for (const [status, state, line, glossary, button] of rows) {
    const v = view(status, state);
    assert.deepEqual([v.line.key, v.glossary && v.glossary.key, v.button],
      ["settings.account." + line, glossary && "settings.account." + glossary, button], JSON.stringify([status, state]));
  }
});

test("the card on the General page reads the status, and in Korean", async () => {
  const p = await card(SIGNED_IN);
  assert.deepEqual(p.shown(), { line: "Signed in as someone@example.com", glossary: "Your team's glossary: 12 lines", button: "Sign out" });
  assert.equal(p.$("label-account").textContent, "Tavro account");
  assert.equal(p.sent("account_status").length, 1);
  const ko = await card(SIGNED_OUT, {}, "ko");
  assert.deepEqual(ko.shown(), { line: "로그인하지 않았습니다", glossary: null, button: "로그인" });
});

test("Sign in sends the done sentence and the page's language, waits with Cancel, and reads the status after", async () => {
  let finish = null;
  const p = await card(SIGNED_OUT, {
    account_browser_sign_in: () => new Promise((resolve, reject) => (finish = { resolve, reject })),
    account_cancel_sign_in: () => {
      finish.reject("cancelled");
      return null;
    },
  });
  p.$("account-button").click();
  await flush();
  assert.deepEqual(p.sent("account_browser_sign_in"), [{ done: "You're signed in to Tavro. You can close this tab and go back to the app.", lang: "en" }]);
  assert.deepEqual(p.shown(), { line: "Finish signing in in your browser…", glossary: null, button: "Cancel" });
  p.$("account-button").click();
  await flush();
  await flush();
  assert.equal(p.sent("account_cancel_sign_in").length, 1);
  assert.deepEqual(p.shown(), { line: "Signing in was cancelled", glossary: null, button: "Sign in" });
  assert.ok(p.$("account-line").classList.contains("warn"));

  p.$("account-button").click();
  await flush();
  p.setStatus(SIGNED_IN);
  finish.resolve(SIGNED_IN);
  await flush();
  await flush();
  assert.deepEqual(p.shown(), { line: "Signed in as someone@example.com", glossary: "Your team's glossary: 12 lines", button: "Sign out" });
  assert.equal(p.sent("account_status").length, 3, "asked when drawn and after each of the two sign-ins");
});

test("each failure word reads as its sentence, any other text as the general one; Sign out ends the session", async () => {
  const words = [
    ["no-server", "Signing in is off on this computer"],
    ["network", "Couldn't reach Tavro's account service. Check the connection and try again."],
    ["sign-in-expired", "The sign-in expired. Try again."],
    ["signed-out", "This computer was signed out. Sign in again."],
    ["xdg-open: <not found>", "Couldn't sign in: xdg-open: <not found>"],
  ];
  let word = "";
  const p = await card(SIGNED_OUT, { account_browser_sign_in: () => Promise.reject(word), account_sign_out: () => SIGNED_OUT });
  for (const [error, sentence] of words) {
    word = error;
    p.$("account-button").click();
    await flush();
    await flush();
    assert.equal(p.shown().line, sentence, error);
  }
  assert.equal(p.$("account-line").querySelector("not"), null);
  p.setStatus(SIGNED_IN);
  p.$("account-button").click();
  await flush();
  await flush();
  assert.equal(p.shown().button, "Sign out");
  p.setStatus(SIGNED_OUT);
  p.$("account-button").click();
  await flush();
  await flush();
  assert.deepEqual(p.shown(), { line: "Not signed in", glossary: null, button: "Sign in" });
  assert.equal(p.sent("account_sign_out").length, 1);
});

test("without the maker's service the card is not offered", async () => {
  const p = await openSettings({ hash: "#general", caps: { usage_offered: false }, answers: { report_wanted: false, crash_wanted: false } });
  assert.equal(p.$("row-account"), null);
  assert.deepEqual(p.sent("account_status"), []);
});
