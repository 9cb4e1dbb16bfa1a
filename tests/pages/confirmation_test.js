// Confirmation cards tried as a new user would: the room window shares a replayed meeting with the screens
// nearby; two phones open the shared address, one in English and one in Korean, and press the receive button to
// get their browser codes; the presenter opens the dialog on a finished line in the room window, picks a phone
// and sends the card; the phone shows both texts and answers; the dialog says what it answered. Screenshots of
// each step, phone-sized.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const harness = require("./harness");
const phone = require("./browser");

const EN = require("../../web/i18n/en.json").confirmation;
const KO = require("../../web/i18n/ko.json").confirmation;
const PHONE = { width: 390, height: 844 };
// The script's finished lines, in the order they come.
const LINES = [2, 3, 4, 5];

// section: what the phone's confirmation section shows.
function section(tab) {
  return tab.evaluate(() => {
    const s = document.getElementById("confirmation");
    return {
      shown: !!s && getComputedStyle(s).display !== "none",
      texts: s ? [...s.children].filter((e) => e.tagName !== "SELECT").map((e) => e.textContent) : [],
      code: s && s.querySelector("[data-code]") ? s.querySelector("[data-code]").textContent : null,
      markup: s ? s.querySelectorAll("b, script").length : 0,
      inside: !s || s.getBoundingClientRect().bottom <= innerHeight + 1,
    };
  });
}

// dialog: what the room window's confirmation dialog shows.
function dialog(page) {
  return page.evaluate(() => {
    const d = document.querySelector("dialog.confirmation-dialog");
    if (!d) return null;
    return {
      open: d.open,
      original: d.querySelector("[data-original]").textContent,
      translation: d.querySelector("[data-translation]").textContent,
      status: d.querySelector("[role=status]").textContent,
      options: [...d.querySelectorAll("option")].map((o) => [o.value, o.textContent]),
      sendOff: d.querySelector("[data-send]").disabled,
      markup: d.querySelectorAll("b").length,
    };
  });
}

test("a card sent from the room window is answered on a phone", async (t) => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "tavro-confirmation-"));
  harness.undo(t, () => fs.rmSync(folder, { recursive: true, force: true }));
  const run = await harness.start({
    name: "confirmation",
    program: harness.programs.tavro,
    settings: { ...harness.setUpDone(folder), ui_language: "en", profile: "meeting", mode: "room", room_view: true, source: "mic", auto_listen: false, theme: "dark" },
    env: { TAVRO_TEST_SESSION: path.join(__dirname, "meetings", "confirmation.jsonl"), TAVRO_TEST_SHARING_ADDRESS: "127.0.0.1" },
  });
  harness.undo(t, () => run.stop());
  const room = await run.page("/room.html");
  await harness.eventually("the room page started", () => room.evaluate(() => document.documentElement.dataset.ready === "1"));
  // The page asks for the meeting as it starts and the meeting comes up on its own task; until it runs the share
  // takes no phone's cards (a join then answers "paused" and the phone offers its button again), so the phones
  // come once the meeting's first line is in the window.
  await harness.eventually("the meeting's first line", () => room.evaluate(() => !!document.querySelector("#flow .row[data-line]")), 20000);
  // The room window's own sharing card is not there yet: the share starts through its command.
  const started = await room.evaluate(() => tavro.invoke("nearby_start", { labels: {} }));
  const url = started && started.url ? started.url : (await room.evaluate(() => tavro.invoke("nearby_status"))).url;
  assert.match(url, /^http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{32}\/$/);

  const browser = await phone.open();
  harness.undo(t, () => browser.close());
  // A phone set to `languages`: the browser's own language list, which the page reads, and not only the header.
  const visit = async (languages, scheme) => {
    const tab = await browser.newPage();
    const devtools = await tab.createCDPSession();
    await tab.setViewport(PHONE);
    await tab.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
    // Every phone of the test shares one address, whose request bucket two page loads in a row may empty: a
    // page that was refused its scripts is loaded again, as a person would.
    for (let i = 0; i < 20; i++) {
      await devtools.send("Network.setUserAgentOverride", { userAgent: await browser.userAgent(), acceptLanguage: languages });
      await tab.goto(url, { waitUntil: "load" });
      if (await tab.evaluate(() => typeof ConfirmationViewer === "object")) break;
      await harness.sleep(1500);
    }
    assert.deepEqual(await tab.evaluate(() => navigator.languages), languages.split(","));
    return tab;
  };
  const WORDS = { en: EN, ko: KO };
  const tabs = {};
  const codes = {};

  // join: the phone `lang` opens the address, is offered to receive cards, and shows its code once it joins.
  const join = async (lang, languages, scheme) => {
    const tab = (tabs[lang] = await visit(languages, scheme));
    await harness.eventually(lang + ": the receive button", async () => (await section(tab)).texts[0] === WORDS[lang].receive, 15000);
    const before = await section(tab);
    assert.equal(before.texts.length, 1, lang + ": only the button before opting in");
    await phone.screenshot(tab, `confirmation-${lang}-1-receive`);
    await tab.bringToFront();
    await tab.click("#confirmation [data-receive]");
    await harness.eventually(lang + ": the code", async () => !!(await section(tab)).code, 15000);
    const s = await section(tab);
    assert.match(s.code, new RegExp("^" + WORDS[lang].code + ": [0-9a-f]{8}$"));
    assert.ok(!s.texts.join(" ").includes(WORDS[lang].consent), "the host's consent text is not on the phone");
    codes[lang] = s.code.slice(-8);
    await phone.screenshot(tab, `confirmation-${lang}-2-code`);
  };

  // sendTo: the dialog opened on a finished line, the phone `lang` picked and the card sent; the line's id.
  const sendTo = async (lang) => {
    let id = null;
    await harness.eventually("a finished line to confirm", async () => {
      for (const candidate of LINES) {
        const ok = await room.evaluate((i) => tavro.invoke("confirmation_review", { id: i }).then(() => true, () => false), candidate);
        if (ok) id = candidate;
      }
      return id !== null;
    }, 40000);
    await room.evaluate((i) => window.tavroRoom.confirmations.open(i), id);
    const listed = EN.anonymous + " (" + codes[lang] + ")";
    await harness.eventually("the phone listed", async () => {
      const d = await dialog(room);
      return d && d.options.some(([, text]) => text === listed);
    }, 10000);
    const d = await dialog(room);
    assert.equal(d.open, true);
    assert.equal(d.status, EN.review);
    assert.equal(d.markup, 0, "the line's markup is text");
    assert.ok(d.original.startsWith(EN.original + ": ") && d.translation.startsWith(EN.translation + ": "), JSON.stringify(d));
    const option = d.options.find(([, text]) => text === listed);
    assert.ok(option, JSON.stringify(d.options));
    await room.evaluate((value) => {
      const select = document.querySelector("dialog.confirmation-dialog select");
      select.value = value;
    }, option[0]);
    await harness.painted(room);
    await run.screenshot(`-${lang}-1-review`);
    await room.evaluate(() => document.querySelector("dialog.confirmation-dialog [data-send]").click());
    await harness.eventually("pending", async () => (await dialog(room)).status === EN.pending, 10000);
    await harness.painted(room);
    await run.screenshot(`-${lang}-2-pending`);
    return { id, original: d.original.slice(EN.original.length + 2), translation: d.translation.slice(EN.translation.length + 2) };
  };

  // answer: the phone `lang` shows the card and answers it with `choice`; the dialog says `said`.
  const answer = async (lang, sent, choice, said) => {
    const tab = tabs[lang];
    const w = WORDS[lang];
    await harness.eventually(lang + ": the card", async () => (await section(tab)).texts.includes(w.title), 10000);
    const s = await section(tab);
    assert.ok(s.texts.includes(w.original + ": " + sent.original), JSON.stringify(s.texts));
    assert.ok(s.texts.includes(w.translation + ": " + sent.translation), JSON.stringify(s.texts));
    assert.equal(s.markup, 0);
    assert.equal(s.code, w.code + ": " + codes[lang], "the code stays");
    await phone.screenshot(tab, `confirmation-${lang}-3-card`);
    // A tab behind another takes no taps: the phone in the hand is the one in front.
    await tab.bringToFront();
    await tab.click(`#confirmation [data-choice="${choice}"]`);
    const answered = w.answered + ": " + w[choice === "correct" ? "correct" : "needs"];
    await harness.eventually(lang + ": answered", async () => (await section(tab)).texts.includes(answered), 10000);
    await phone.screenshot(tab, `confirmation-${lang}-4-answered`);
    await harness.eventually("the dialog's status", async () => (await dialog(room)).status === said, 10000);
    const status = await room.evaluate(() => tavro.invoke("confirmation_status"));
    assert.equal(status.card.response, choice);
    await harness.painted(room);
    await run.screenshot(`-${lang}-3-answered`);
  };

  // The phones take turns: every tab of the test comes from one address, whose request bucket two phones
  // polling at once would empty.
  await t.test("an English phone joins and answers Correct", async () => {
    await join("en", "en-US,en", "dark");
    const sent = await sendTo("en");
    await answer("en", sent, "correct", EN.correct);
    await tabs.en.close();
  });

  await t.test("a Korean phone joins and answers Needs correction", async () => {
    await join("ko", "ko-KR,ko", "light");
    assert.notEqual(codes.ko, codes.en, "a browser code of its own");
    const sent = await sendTo("ko");
    await answer("ko", sent, "needs-correction", EN.needs);
  });

  await t.test("Stop sharing closes the dialog", async () => {
    await room.evaluate(() => tavro.invoke("nearby_stop"));
    await harness.eventually("the dialog closed", async () => (await dialog(room)) === null, 10000);
    assert.equal(run.exited(), null, run.errors());
  });
});
