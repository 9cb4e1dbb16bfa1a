// The captions window's page: the start decision's inputs, the panel's marks, and the page itself in jsdom with
// a recorded bridge: a throwing event stops nothing after it, malformed events are dropped, an ended meeting's
// late events are dropped, and "stopped" reloads once but not again on a page that was loaded at the end of that
// meeting.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { openPage } = require("./testing/captions-page.js");
const { loadPage, closePages, settle } = require("../../testing/page.js");
test.after(closePages);
const loaded = loadPage("index.html", { through: "pages/index/app.js" });
const app = loaded.globals;
const modes = loaded.globals;

test("the start decision from what the page learnt", () => {
  const decide = (...args) => modes.startOnLoad(app.startInputs(...args));
  const cases = [
    [[false, { hold: false, resume: false }, "", false], "start"],
    [[true, { hold: false }, "", false], "wait"],
    [[false, { hold: true }, "", false], "hold"],
    [[true, null, "hold", false], "hold", "what was kept for a reload wins over waiting"],
    [[true, { hold: true, resume: true }, "hold", false], "start", "a start asked while reloading"],
    [[true, { hold: true }, "hold", true], "start", "a new meeting after a failure starts at once"],
    [[false, "not an object", "", false], "start"],
  ];
  for (const [args, want, why] of cases) assert.equal(decide(...args), want, why || JSON.stringify(args));
});
test("the page in jsdom: one bad event stops nothing, and the ended meeting's late events are dropped", async (t) => {
  await t.test("start-up asks in order and starts when nothing holds it", async () => {
    const { got } = await openPage();
    const names = got.invoked.map((c) => c[0]);
    const order = ["get_settings", "term_meanings", "caption_sample", "nearby_status", "wait_for_speech", "start", "system_check"];
    const at = order.map((n) => names.indexOf(n));
    assert.ok(at.every((i, k) => i >= 0 && (k === 0 || i > at[k - 1])), names.join(","));
    assert.equal(names.filter((n) => n === "mode_state").length, 1, "the start decision reads the mode switch's answer");
    const heard = Object.keys(got.listeners);
    assert.ok(heard.indexOf("settings") < heard.indexOf("engine") && heard.indexOf("engine") < heard.indexOf("my-line"), heard.join(","));
  });

  await t.test("the pair chip names the language heard alone while the captions are shown as heard", async () => {
    // [as_heard, the chip] (the page's words are their keys here)
    for (const [asHeard, chip] of [[false, "room.live.pair"], [true, "English"]]) {
      const { doc, send } = await openPage();
      send({ kind: "state", state: "listening", languages: { source: "en", target: "ko", as_heard: asHeard } });
      assert.equal(doc.getElementById("live-pair").textContent, chip, "as_heard " + asHeard);
    }
  });

  await t.test("a sample that ended keeps the page idle and never starts", async () => {
    const { got } = await openPage({ answers: { caption_sample: "idle" } });
    const names = got.invoked.map((c) => c[0]);
    assert.ok(!names.includes("start") && !names.includes("wait_for_speech"), names.join(","));
  });

  await t.test("a page held idle says listening stopped and offers to listen again, which starts", async () => {
    const { doc, got, send } = await openPage({ answers: { mode_state: { hold: true } } });
    const starts = () => got.invoked.filter((c) => c[0] === "start").length;
    assert.equal(starts(), 0, "nothing starts by itself");
    assert.deepEqual([doc.querySelector("#cur .msg").textContent, doc.querySelector("#cur .act").textContent], ["captions.stopped_by_user", "tray.start"]);
    doc.querySelector("#cur .act").click();
    await settle();
    assert.equal(starts(), 1);
    send({ kind: "state", state: "listening" });
    assert.equal(doc.querySelector("#cur .act"), null, "listening takes the offer away");
  });

  await t.test("a throwing event is reported and the events after it are handled", async () => {
    const { win, doc, got, send } = await openPage();
    win.eval(`window.tavroCaptions.page.settings = new Proxy({}, { get(o, k) { if (k === "profile" && window.__throw) throw new Error("boom"); return o[k]; } });`);
    win.__throw = true;
    send({ kind: "state", state: "listening" });
    assert.equal(got.errors.length, 1, "the failure is reported");
    win.__throw = false;
    send({ kind: "state", state: "failed", code: "models-missing" });
    assert.equal(doc.getElementById("cur").className, "cur pending");
    assert.equal(doc.querySelector("#cur .msg").textContent, "captions.error.models-missing");
    send({ kind: "state", state: "listening" });
    assert.equal(doc.querySelector("#cur .msg"), null, "a later state removes the action line");
    for (const bad of [null, 7, "line", { id: 3 }, { kind: 5 }]) send(bad);
    assert.equal(got.errors.length, 1, "malformed events are dropped quietly");
  });

  await t.test("the caption events reach the caption area, and one that throws there does not stop the next", async () => {
    const { doc, got, send, win } = await openPage();
    send({ kind: "state", state: "listening" });
    send({ kind: "partial", id: 1, source: "Hello <b>there</b>" });
    assert.equal(doc.getElementById("en-live").textContent.includes("Hello <b>there</b>"), true);
    win.eval("window.tavroCaptions.page.settings.caption_position = 'mini'; document.documentElement.classList.remove('bubbles')");
    send({ kind: "line", id: 1, source: "Hello there.", target: "안녕하세요.", lang: { source: "en", target: "ko" } });
    assert.ok(doc.getElementById("cur").textContent.includes("안녕하세요."), doc.getElementById("cur").textContent);
    assert.equal(win.tavroCaptions.page.linesSeen, 1);
    send({
      kind: "line",
      id: 2,
      source: "Second.",
      get target() {
        throw new Error("a field that cannot be read");
      },
    });
    assert.equal(got.errors.length, 1, "the failing line is reported");
    const before = got.errors.length;
    send({ kind: "line", id: 3, source: "Third.", target: "세 번째.", lang: { source: "en", target: "ko" } });
    assert.equal(got.errors.length, before, "the next line is handled without a failure");
    assert.ok(doc.getElementById("cur").textContent.includes("세 번째."), doc.getElementById("cur").textContent);
  });

  await t.test("the participants row shows the voices heard, a phone's name as text", async () => {
    const { doc, send } = await openPage();
    send({ kind: "state", state: "listening" });
    send({ kind: "line", id: 1, source: "One.", target: "하나.", speaker: 1, device: "<b>Phone</b>", lang: { source: "en", target: "ko" } });
    assert.equal(doc.querySelectorAll("#ppl button").length, 0, "one voice shows no row");
    send({ kind: "line", id: 2, source: "Two.", target: "둘.", speaker: 2, lang: { source: "en", target: "ko" } });
    const names = Array.from(doc.querySelectorAll("#ppl .p-name"), (e) => e.textContent);
    assert.deepEqual(names, ["<b>Phone</b>", "captions.speakers.label"]);
    assert.equal(doc.querySelectorAll("#ppl b").length, 0);
  });

  await t.test("settings: the mode's classes, tools and end label, and a new UI language reloads keeping the idle value", async () => {
    const { doc, got, win } = await openPage({ answers: { wait_for_speech: true } });
    const root = doc.documentElement;
    assert.equal(win.tavroCaptions.page.idleNow, "wait");
    win.tavroCaptions.applySettings({ ui_language: "en", profile: "viewing" });
    assert.ok(root.classList.contains("viewing") && !root.classList.contains("bubbles"));
    assert.equal(doc.getElementById("end-label").dataset.i18n, "captions.bar.end_watching");
    assert.equal(doc.getElementById("mark-tool").hidden, true);
    assert.equal(doc.getElementById("subtitles-tool").hidden, false);
    win.tavroCaptions.applySettings({ ui_language: "en", profile: "meeting", mode: "online", source: "system", caption_size: 40 });
    assert.ok(root.classList.contains("bubbles") && !root.classList.contains("viewing"));
    assert.equal(root.style.getPropertyValue("--cap"), "40px");
    assert.equal(doc.getElementById("end-label").dataset.i18n, "captions.bar.end_online");
    assert.equal(doc.getElementById("subtitles-tool").hidden, true);
    got.listeners.settings({ payload: { ui_language: "en", profile: "talk" } });
    assert.equal(got.reloads, 0, "another change is applied in place");
    assert.equal(doc.getElementById("end-label").dataset.i18n, "captions.bar.end_talk");
    got.listeners.settings({ payload: { profile: "talk" } });
    assert.equal(got.reloads, 1, "a missing UI language is auto, another than the English in force");
    assert.equal(win.sessionStorage.getItem("tavro-reload-idle"), "wait");
  });

  await t.test("the open say card's quick phrases follow a phrase changed elsewhere, and viewing leaves them alone", async () => {
    const { doc, got } = await openPage();
    doc.getElementById("reply-tool").click();
    await settle();
    const labels = () => Array.from(doc.querySelectorAll("#phrases button"), (b) => b.textContent).join("|");
    assert.ok(!labels().includes("Ask them to wait"), labels());
    got.listeners.settings({ payload: { ui_language: "en", profile: "meeting", quick_phrases: ["", "Ask them to wait"] } });
    await settle();
    assert.ok(labels().includes("Ask them to wait"), labels());
    const asked = got.invoked.filter((c) => c[0] === "phrase_language").length;
    got.listeners.settings({ payload: { ui_language: "en", profile: "viewing", quick_phrases: ["Other"] } });
    await settle();
    assert.equal(got.invoked.filter((c) => c[0] === "phrase_language").length, asked, "viewing mode asks nothing");
  });

  await t.test("failed texts render as text and Retry reloads as a new meeting", async () => {
    const { doc, got, send, win } = await openPage();
    send({ kind: "state", state: "failed", code: "<img src=x onerror=alert(1)>" });
    assert.equal(doc.querySelectorAll("#cur img").length, 0);
    assert.equal(doc.querySelector("#cur .act").textContent, "captions.retry");
    doc.querySelector("#cur .act").click();
    assert.equal(got.reloads, 1);
    assert.equal(win.sessionStorage.getItem("tavro-new-meeting"), "1");
  });

  await t.test("stopped reloads once, marking the end; the page loaded at the end drops late events and does not reload again", async () => {
    const first = await openPage();
    first.send({ kind: "state", state: "listening" });
    first.send({ kind: "state", state: "stopped" });
    first.send({ kind: "state", state: "stopped" });
    assert.equal(first.got.reloads, 1);
    assert.equal(first.win.sessionStorage.getItem("tavro-meeting-ended"), "1");

    const next = await openPage({ ended: true, answers: { mode_state: { hold: false, resume: false } } });
    assert.equal(next.win.tavroCaptions.page.endedLoad, true);
    next.send({ kind: "state", state: "stopped" });
    assert.equal(next.got.reloads, 0, "the fresh page does not reload for the same meeting's stop");
    next.send({ kind: "state", state: "failed", code: "models-missing" });
    assert.equal(next.doc.querySelector("#cur .msg").textContent, "captions.error.models-missing");
    next.send({ kind: "state", state: "loading", what: "models" });
    next.send({ kind: "state", state: "stopped" });
    assert.equal(next.got.reloads, 1, "after a run of its own the page reloads at its stop");
  });

  await t.test("late events of the ended meeting are dropped until the next run's first state", async () => {
    const next = await openPage({ ended: true });
    next.send({ kind: "notice", notice: "korean-offer" });
    assert.equal(next.doc.querySelector("#cur .msg"), null, "a late notice is dropped");
    next.send({ kind: "state", state: "listening" });
    assert.equal(next.win.tavroCaptions.page.endedLoad, false);
    next.send({ kind: "notice", notice: "korean-offer" });
    assert.equal(next.doc.querySelector("#cur .msg").textContent, "captions.korean_offer");
  });
});

test("the page's history: a row per line of the other side, hostile text as text, answers for lines it holds", async () => {
  const { doc, got, send } = await openPage({ answers: { caption_sample: "idle" } });
  send({ kind: "state", state: "listening" });
  send({ kind: "line", id: 1, source: "<img src=x onerror=alert(1)>", target: "<script>bad()</script>", lang: { source: "en", target: "ko" } });
  send({ kind: "line", id: 2, source: "Next.", target: "다음." });
  const row = doc.getElementById("l1");
  assert.ok(row, "a row for the line");
  assert.equal(doc.querySelector("#hist img, #hist script"), null);
  assert.match(row.textContent, /<script>bad\(\)<\/script>/);
  assert.ok(doc.getElementById("l2"));
  const before = doc.getElementById("hist").innerHTML;
  send({ kind: "not-retranslated", id: 99, why: "same" });
  send({ kind: "recall", first_line: 1, summary: "late" });
  assert.equal(doc.getElementById("hist").innerHTML, before, "an id it no longer holds or a recall nobody asked for changes nothing");
  doc.getElementById("history").click();
  assert.equal(doc.getElementById("panel").classList.contains("open"), true);
  assert.equal(doc.getElementById("hist").hidden, false);
  doc.getElementById("history").click();
  assert.equal(doc.getElementById("panel").classList.contains("open"), false);
  assert.deepEqual(got.errors, []);
});

test("the panel's marks of what its cards show", () => {
  const card = (more) => ({ own: false, notice: false, say: false, shown: true, qr: false, talkAsk: false, ...more });
  const on = (cards, warned, hinting) => Object.entries(app.panelMarks(cards, warned, hinting)).filter(([, v]) => v).map(([k]) => k);
  assert.deepEqual(on([]), []);
  assert.deepEqual(on([card({ notice: true, shown: false })]), []);
  assert.deepEqual(on([card({ notice: true })]), ["card-shown"]);
  assert.deepEqual(on([card({ own: true })]), ["card-shown", "own-shown"]);
  assert.deepEqual(on([card({ own: true, say: true })]), ["card-shown"], "the say card holds no notice back");
  assert.deepEqual(on([card({ own: true, qr: true, talkAsk: true })]), ["card-shown", "own-shown", "qr-shown", "talk-asking"]);
  assert.deepEqual(on(null, true, true), ["warned", "hinting"]);
});

// The mark tool marks what the window shows of the other side: their draft, else their newest line; never the
// user's own words (My speech), newest though they are.
test("the mark tool marks the other side's draft or newest line, never the user's own", async () => {
  const { doc, got, send } = await openPage();
  doc.documentElement.classList.add("bubbles");
  const mine = (e) => got.listeners["my-line"]({ payload: e });
  const marked = () => got.invoked.filter((c) => c[0] === "mark_moment").map((c) => c[1].id);
  send({ kind: "state", state: "listening" });
  send({ kind: "draft", id: 1, source: "Shall we", target: "할까", lang: { source: "en", target: "ko" } });
  doc.getElementById("mark-tool").click();
  send({ kind: "line", id: 1, source: "Shall we?", target: "할까요?", lang: { source: "en", target: "ko" } });
  mine({ kind: "line", id: 1, said: "네, 시작하죠." });
  doc.getElementById("mark-tool").click();
  mine({ kind: "partial", id: 2, said: "그리고" });
  doc.getElementById("mark-tool").click();
  await new Promise((r) => setImmediate(r));
  assert.deepEqual(marked(), [1, 1, 1], "their draft, then their newest line under the user's own line and draft");
  assert.equal(got.errors.length, 0, got.errors.join("\n"));
});

test("the status row is fitted again after a change of its words, but not at the clock's turn at the same number of figures", async () => {
  const { win, doc, send } = await openPage();
  send({ kind: "state", state: "listening" });
  await settle();
  let fits = 0;
  const fitRow = win.fitRow;
  win.fitRow = (...args) => {
    fits += 1;
    return fitRow(...args);
  };
  const clock = doc.querySelector("header.head .live-clock");
  assert.ok(clock, "the clock in the status row");
  clock.textContent = "9:58";
  await settle();
  fits = 0;
  clock.textContent = "9:59";
  await settle();
  assert.equal(fits, 0, "9:58 to 9:59 moves nothing");
  clock.textContent = "10:00";
  await settle();
  assert.equal(fits, 1, "a figure more widens the clock");
  doc.getElementById("state").textContent = "Paused";
  await settle();
  assert.equal(fits, 2, "a word of the row changed");
});
