// Help, the problem and crash reports, the licences and the erase dialog over a fake bridge: when each report
// is made, its buttons, copy, save and mail, what closing the crash dialog discards, and hostile outside text.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { openSettings, flush } = require("./testing/settings-page.js");

const REPORT = { text: "<b>log</b> line\nsecond", email: "help@tavro.app", mailto: "mailto:help@tavro.app?body=x", fits: true };

async function open(answers = {}, options = {}) {
  const p = await openSettings(Object.assign({ hash: "#about", answers: Object.assign({ report_wanted: false, crash_wanted: false }, answers) }, options));
  p.toast = () => (p.doc.querySelector(".toast") ? p.doc.querySelector(".toast").textContent : "");
  return p;
}

test("help asks the core to open the guide", async () => {
  const p = await open({ open_help: null });
  assert.equal(p.$("help-open").textContent, "Open");
  p.$("help-open").click();
  await flush();
  assert.deepEqual(p.sent("open_help"), [undefined]);
});

test("the problem report is made only when its dialog opens, once per opening", async () => {
  let answer;
  const p = await open({ problem_report: () => new Promise((resolve) => (answer = resolve)) });
  assert.deepEqual(p.sent("problem_report"), [], "nothing at start-up");
  p.$("report-open").click();
  p.$("report-open").click();
  await flush();
  assert.equal(p.sent("problem_report").length, 1, "one dialog, one report");
  const box = p.$("report-text");
  assert.equal(box.readOnly, true);
  assert.equal(box.value, "Making the report…");
  for (const id of ["report-email", "report-copy", "report-save"]) assert.equal(p.$(id).disabled, true, id + " waits for the text");
  assert.equal(p.doc.activeElement, p.$("report-close"), "the focus is inside");
  answer(REPORT);
  await flush();
  assert.equal(box.value, REPORT.text, "the text as text");
  assert.equal(p.doc.querySelector("#report-dialog b"), null);
  assert.equal(p.$("report-line").textContent, "E-mail goes to help@tavro.app from your own mail app. Add what you were doing when it went wrong.");
  for (const id of ["report-email", "report-copy", "report-save"]) assert.equal(p.$(id).disabled, false);
  p.key(p.$("report-dialog"), { key: "Escape" });
  assert.equal(p.$("report-dialog"), null);
  p.$("report-open").click();
  await flush();
  assert.equal(p.sent("problem_report").length, 2, "opened again, made again");
});

test("a report without a support address names no one", async () => {
  const p = await open({ problem_report: Object.assign({}, REPORT, { email: "", mailto: "mailto:?body=x" }) });
  p.$("report-open").click();
  await flush();
  assert.equal(p.$("report-text").value, REPORT.text);
  assert.equal(p.$("report-line").hidden, true);
  assert.equal(p.$("report-line").textContent, "");
  assert.equal(p.$("report-email").disabled, false, "the mail app still opens with the text");
});

test("the report opens at start and on the core's event when it is wanted", async () => {
  let wanted = true;
  const p = await open({ report_wanted: () => wanted, problem_report: REPORT });
  assert.ok(p.$("report-dialog"), "at start");
  assert.equal(p.doc.querySelector('#nav-title') && p.handle.view.page, "about");
  p.$("report-close").click();
  wanted = false;
  p.bridge.fire("open-report", null);
  await flush();
  assert.equal(p.$("report-dialog"), null, "not wanted any more");
  wanted = true;
  p.bridge.fire("open-report", null);
  await flush();
  assert.ok(p.$("report-dialog"));
});

test("a report that cannot be made closes with its error", async () => {
  const p = await open({ problem_report: new Error("disk <full>") });
  p.$("report-open").click();
  await flush();
  assert.equal(p.$("report-dialog"), null);
  assert.match(p.toast(), /disk <full>/);
});

test("copy, save through the save dialog, and mail", async (t) => {
  await t.test("copy", async () => {
    const p = await open({ problem_report: REPORT, problem_report_copy: null });
    p.$("report-open").click();
    await flush();
    p.$("report-copy").click();
    await flush();
    assert.deepEqual(p.sent("problem_report_copy"), [{ text: REPORT.text }]);
    assert.match(p.toast(), /Copied. Paste it into an e-mail/);
  });
  await t.test("save: the path as the dialog gave it", async () => {
    const p = await open({ problem_report: REPORT, problem_report_save: null }, { save: "/home/me/r <1>.txt" });
    p.$("report-open").click();
    await flush();
    p.$("report-save").click();
    await flush();
    assert.deepEqual(p.sent("dialog.save"), [{ defaultPath: "tavro-problem-report.txt", filters: [{ name: "Text", extensions: ["txt"] }] }]);
    assert.deepEqual(p.sent("problem_report_save"), [{ path: "/home/me/r <1>.txt", text: REPORT.text }]);
    assert.match(p.toast(), /Saved to \/home\/me\/r <1>\.txt/);
  });
  await t.test("save cancelled", async () => {
    const p = await open({ problem_report: REPORT, problem_report_save: null }, { save: null });
    p.$("report-open").click();
    await flush();
    p.$("report-save").click();
    await flush();
    assert.deepEqual(p.sent("problem_report_save"), []);
  });
  await t.test("a report that fits goes straight to the mail link", async () => {
    const p = await open({ problem_report: REPORT, problem_report_copy: null });
    p.$("report-open").click();
    await flush();
    p.$("report-email").click();
    await flush();
    assert.deepEqual(p.sent("problem_report_copy"), []);
    assert.deepEqual(p.sent("opener.openUrl"), [REPORT.mailto]);
  });
  await t.test("a long report is copied before the mail link opens", async () => {
    const p = await open({ problem_report: Object.assign({}, REPORT, { fits: false }), problem_report_copy: null });
    p.$("report-open").click();
    await flush();
    p.$("report-email").click();
    await flush();
    const order = p.bridge.sent.map(([n]) => n).filter((n) => n === "problem_report_copy" || n === "opener.openUrl");
    assert.deepEqual(order, ["problem_report_copy", "opener.openUrl"]);
    assert.match(p.toast(), /The report is copied/);
  });
  await t.test("a mail address of another scheme is not opened", async () => {
    const p = await open({ problem_report: Object.assign({}, REPORT, { mailto: "javascript:alert(1)" }) });
    p.$("report-open").click();
    await flush();
    p.$("report-email").click();
    await flush();
    assert.deepEqual(p.sent("opener.openUrl"), []);
  });
});

test("the crash dialog: Send only when the core can send, any other close discards", async (t) => {
  const crash = (send) => ({ crash_wanted: true, crash_report: { text: "<i>stack</i>", send }, crash_report_discard: null });
  await t.test("without send: no Send, and why", async () => {
    const p = await open(crash(false));
    assert.ok(p.$("crash-dialog"));
    assert.equal(p.$("crash-send"), null);
    assert.equal(p.$("crash-note").textContent, "This version of Tavro can't send reports. You can copy it and e-mail it to us.");
    assert.equal(p.$("crash-text").value, "<i>stack</i>");
  });
  for (const [how, close] of [
    ["Don't send", (p) => p.$("crash-dont").click()],
    ["beside it", (p) => p.$("crash-dialog").dispatchEvent(new p.window.MouseEvent("click", { bubbles: true, clientX: -10, clientY: -10 }))],
    ["Escape", (p) => p.key(p.$("crash-dialog"), { key: "Escape" })],
  ]) {
    await t.test("closed by " + how + ": discarded", async () => {
      const p = await open(crash(true));
      close(p);
      await flush();
      assert.equal(p.$("crash-dialog"), null);
      assert.equal(p.sent("crash_report_discard").length, 1);
    });
  }
  await t.test("a click on the dialog's own padding keeps it", async () => {
    const p = await open(crash(true));
    p.$("crash-dialog").dispatchEvent(new p.window.MouseEvent("click", { bubbles: true, clientX: 0, clientY: 0 }));
    await flush();
    assert.ok(p.$("crash-dialog"));
    assert.deepEqual(p.sent("crash_report_discard"), []);
  });
  await t.test("sent: nothing discarded", async () => {
    const p = await open(Object.assign(crash(true), { crash_report_send: null }));
    p.$("crash-send").click();
    assert.equal(p.$("crash-send").disabled, true);
    assert.equal(p.$("crash-note").textContent, "Sending…");
    await flush();
    assert.equal(p.$("crash-dialog"), null);
    assert.deepEqual(p.sent("crash_report_discard"), []);
    assert.match(p.toast(), /Sent. Thank you./);
  });
  await t.test("a failed send can be tried again", async () => {
    const p = await open(Object.assign(crash(true), { crash_report_send: new Error("offline") }));
    p.$("crash-send").click();
    await flush();
    assert.equal(p.$("crash-send").disabled, false);
    assert.equal(p.$("crash-note").textContent, "Couldn't send it (offline). Try again later, or copy it and e-mail it to us.");
  });
  await t.test("no report: the dialog closes", async () => {
    const p = await open({ crash_wanted: true, crash_report: null, crash_report_discard: null });
    assert.equal(p.$("crash-dialog"), null);
  });
  await t.test("on the core's event", async () => {
    let wanted = false;
    const p = await open(Object.assign(crash(true), { crash_wanted: () => wanted }));
    assert.equal(p.$("crash-dialog"), null);
    wanted = true;
    p.bridge.fire("open-crash", null);
    await flush();
    assert.ok(p.$("crash-dialog"));
  });
});

test("the licences: outside text as text, every address through the opener", async () => {
  const p = await open({
    licenses: {
      holder: "Makers <b>Ltd</b>", license: "MIT", website: "https://tavro.app", contact: "hi@tavro.app",
      components: [
        { name: "<img src=x onerror=alert(1)>", credit: "by someone", bundled: false, license: "Apache-2.0", url: "https://example.org/l" },
        { name: "plain", credit: "", bundled: true, license: "MIT", url: "https://example.org/m" },
      ],
    },
  });
  p.$("about-open").click();
  await flush();
  const d = p.$("about-dialog");
  assert.ok(d);
  assert.equal(d.querySelector("img"), null);
  assert.match(d.textContent, /Makers <b>Ltd<\/b>/);
  assert.match(d.textContent, /<img src=x/);
  assert.match(d.textContent, /by someone · downloaded/);
  assert.equal(p.$("about-website").textContent, "tavro.app");
  p.$("about-website").click();
  p.$("about-contact").click();
  d.querySelector(".about-components button").click();
  assert.deepEqual(p.sent("opener.openUrl"), ["https://tavro.app", "mailto:hi@tavro.app", "https://example.org/l"]);
  p.$("about-close").click();
  assert.equal(p.$("about-dialog"), null);
});

test("erase: the models' size, the contributor's part, delete and quit", async (t) => {
  const models = { components: [{ ready: true, size: 400e6 }, { ready: false, size: 5e9 }, { ready: true, size: 12e6 }], servers: [{ ready: true, size: null }] };
  await t.test("with an id and models", async () => {
    const p = await openSettings({
      hash: "#notes", over: { improve_contributor: "c-1", show_advanced: true },
      answers: { report_wanted: false, crash_wanted: false, models, delete_local_data: null, improve_delete: 3 },
    });
    p.$("erase-open").click();
    await flush();
    assert.ok(p.$("erase-dialog"));
    assert.equal(p.doc.activeElement, p.$("erase-cancel"));
    assert.match(p.$("erase-models").parentElement.textContent, /\(412 MB\)/);
    p.$("erase-improve-go").click();
    assert.equal(p.$("erase-improve-line").textContent, "Deleting…");
    await flush();
    assert.equal(p.$("erase-improve-line").textContent, "Deleted 3 lines.");
    assert.equal(p.$("erase-improve-go").disabled, true, "done once");
    p.$("erase-models").click();
    p.$("erase-go").click();
    await flush();
    assert.deepEqual(p.sent("delete_local_data"), [{ models: true }]);
  });
  await t.test("without an id or models", async () => {
    const p = await openSettings({
      hash: "#notes", over: { show_advanced: true }, answers: { report_wanted: false, crash_wanted: false, models: { components: [{ ready: false, size: 9 }] }, delete_local_data: null },
    });
    p.$("erase-open").click();
    await flush();
    assert.equal(p.$("erase-improve"), null);
    assert.equal(p.$("erase-models"), null);
    p.$("erase-go").click();
    await flush();
    assert.deepEqual(p.sent("delete_local_data"), [{ models: false }]);
    p.$("erase-cancel").click();
    assert.equal(p.$("erase-dialog"), null);
  });
});

test("the deletion of sent lines reads each answer", async (t) => {
  const cases = [
    [0, "Nothing sent from this device is stored.", true],
    [new Error("no-server"), "Deleting isn't available right now.", false],
    [new Error("none"), "Nothing sent from this device is stored.", false],
    [new Error("rate_limited"), "Too many requests. Try again later.", false],
    [new Error("<b>x</b>"), "Couldn't delete: <b>x</b>", false],
  ];
  for (const [answer, words, stays] of cases) {
    await t.test(String(answer), async () => {
      const p = await openSettings({
        hash: "#notes", over: { improve_contributor: "c-1", show_advanced: true },
        answers: { report_wanted: false, crash_wanted: false, models: {}, improve_delete: answer },
      });
      p.$("erase-open").click();
      await flush();
      p.$("erase-improve-go").click();
      await flush();
      assert.equal(p.$("erase-improve-line").textContent, words);
      assert.equal(p.$("erase-improve-go").disabled, stays);
    });
  }
});
