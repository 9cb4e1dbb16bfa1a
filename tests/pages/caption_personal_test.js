// Personal details in the captions window of the real program, tried as a new user would with "Hide personal
// data" on over a scripted meeting: the newest line's phone number shows as "••••", a click shows the number
// where it stood, a second click hides it again, and Enter on it does the same with the focus kept. The kept
// lines of the core hold the number masked. A screenshot of the hidden and of the shown number beside the log.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const harness = require("./harness");

const MASK = "\u2022\u2022\u2022\u2022";
const NUMBER = "010-1234-5678";

// detail: what the caption's hidden detail shows and says, or null while there is none.
const detail = (page) =>
  page.evaluate(() => {
    const el = document.querySelector("#cur .pii");
    if (!el) return null;
    return {
      text: el.textContent,
      shown: el.classList.contains("shown"),
      title: el.getAttribute("title"),
      caption: document.getElementById("cur").textContent,
      focused: document.activeElement === el,
      markers: /[\uE000\uE001]/.test(document.getElementById("panel").textContent),
    };
  });

test("a hidden phone number in the captions window", async (t) => {
  const { run, page } = await harness.captionsMeeting(t, "caption-personal", "personal.jsonl", () => ({ mask_personal: true }));

  await t.test("the newest line shows the number as four dots", async () => {
    await harness.eventually("the hidden number", async () => ((await detail(page)) || {}).text === MASK);
    const got = await detail(page);
    assert.equal(got.shown, false);
    assert.equal(got.title, "Phone number hidden. Click to show it.");
    assert.ok(!got.caption.includes("1234"), got.caption);
    assert.equal(got.markers, false, "no token marker shows anywhere");
    assert.ok(got.caption.includes(MASK + "로 전화 주세요."), got.caption);
    await harness.painted(page);
    await run.screenshot("-hidden");
  });

  await t.test("a click shows the number and a second click hides it again", async () => {
    await page.click("#cur .pii");
    await harness.eventually("the number shown", async () => ((await detail(page)) || {}).shown === true);
    let got = await detail(page);
    assert.equal(got.text, NUMBER);
    assert.equal(got.title, "Phone number shown. Click to hide it again.");
    await harness.painted(page);
    await run.screenshot();

    await page.click("#cur .pii");
    await harness.eventually("the number hidden again", async () => ((await detail(page)) || {}).shown === false);
    got = await detail(page);
    assert.equal(got.text, MASK);
  });

  await t.test("Enter on the focused number shows it and keeps the focus on it", async () => {
    await page.focus("#cur .pii");
    await page.keyboard.press("Enter");
    await harness.eventually("the number shown by the key", async () => ((await detail(page)) || {}).shown === true);
    const got = await detail(page);
    assert.equal(got.text, NUMBER);
    assert.equal(got.focused, true);
  });

  await t.test("the core keeps the line masked for a page that catches up", async () => {
    const kept = await page.evaluate(() => tavro.invoke("missed_lines", {}));
    const line = kept.find((l) => l.id === 3);
    assert.ok(line, JSON.stringify(kept));
    assert.equal(line.target, "회의 끝나고 " + MASK + "로 전화 주세요.");
    assert.equal(line.source, "Call me at " + MASK + " after the meeting.");
  });
});
