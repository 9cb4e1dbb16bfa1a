// The meeting's material in the real program, as a new user meets it: a calendar file opened from the settings
// window shows its event card, and misheard words selected in a history row of the captions window are corrected
// there: the flash says so and the kept correction is a new line of the saved glossary. Screenshots of both.
"use strict";
const test = require("node:test");
const assert = require("../../web/testing/assert.js");
const fs = require("node:fs");
const path = require("node:path");
const harness = require("./harness");

const INVITATION = [
  "BEGIN:VCALENDAR",
  "BEGIN:VEVENT",
  "SUMMARY:Kubernetes rollout review",
  "DTSTART:20241104T100000",
  'ORGANIZER;CN="Kim, Minsu":mailto:minsu@mail.acme.co.kr',
  "ATTENDEE;CN=Ann Lee (Sales):mailto:ann@beta-labs.io",
  "ATTENDEE;CUTYPE=ROOM;CN=Room 4:mailto:room4@acme.co.kr",
  "DESCRIPTION:Agenda\\nRollout of Kubernetes in Q3\\n--------------------\\nJoin: https://meet.example.com/x",
  "END:VEVENT",
  "END:VCALENDAR",
  "",
].join("\r\n");

test("the meeting's material in a real meeting", async (t) => {
  // The material goes beside a meeting whose pace no check needs: its script played four times as fast.
  const { run, page } = await harness.captionsMeeting(t, "material", harness.quickened(t, "meeting.jsonl", 4), () => ({ glossary: "Acme | 에크미" }));

  await t.test("a calendar file opened in the settings shows its event card", async () => {
    const file = path.join(run.home, "Review.ics");
    fs.writeFileSync(file, INVITATION);
    const settings = await harness.openedWindow(run, page, "settings");
    await settings.click('#nav [data-page="translation"]');
    await harness.eventually("the translation page", () => settings.evaluate(() => location.hash === "#translation"));
    run.answerDialogs({ open: file });
    await settings.evaluate(() => document.getElementById("row-meeting_event").scrollIntoView({ block: "center" }));
    await settings.click("#row-meeting_event .event-open");
    const text = (selector) => settings.evaluate((s) => (document.querySelector(s) || {}).textContent, selector);
    await harness.eventually("the event card", async () => (await text(".event-title")) === "Kubernetes rollout review");
    const chips = await settings.evaluate(() => Array.from(document.querySelectorAll(".event-chip"), (c) => c.textContent));
    assert.deepEqual(chips, ["Minsu Kim", "Ann Lee"]);
    assert.match(await text(".event-start"), /Nov 4/);
    const status = await settings.evaluate(() => tavro.invoke("material_terms", {}));
    assert.equal(status.event.terms[0], "Acme");
    assert.ok(status.event.terms.includes("Kubernetes"), JSON.stringify(status.event.terms));
    assert.ok(!status.event.terms.some((term) => /example|Room/.test(term)), JSON.stringify(status.event.terms));
    await harness.painted(settings);
    await run.screenshot("-event");
    await settings.evaluate(() => tavro.window.close()).catch(() => {});
  });

  await t.test("misheard words of a history row are corrected and kept", async () => {
    await page.evaluate(() => document.getElementById("history").click());
    await harness.eventually("the history open", () => page.evaluate(() => document.getElementById("panel").classList.contains("open")));
    // Two words of the first row's heard text, selected as the user's mouse would.
    const heard = await page.evaluate(() => {
      const row = document.querySelector("#hist .r");
      const walker = document.createTreeWalker(row.querySelector(".en"), NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const words = /(?:^|\s)([A-Za-z]+ [A-Za-z]+)(?=[\s.,!?]|$)/.exec(node.data);
        if (!words) continue;
        const range = document.createRange();
        const at = words.index + words[0].length - words[1].length;
        range.setStart(node, at);
        range.setEnd(node, at + words[1].length);
        getSelection().removeAllRanges();
        getSelection().addRange(range);
        row.dispatchEvent(new MouseEvent("mouseup", { bubbles: true }));
        return words[1];
      }
      return null;
    });
    assert.ok(heard, "a row with two heard words");
    await harness.eventually("the offer", () => page.evaluate(() => !!document.querySelector(".term-fix-offer")));
    await harness.painted(page);
    await run.screenshot("-offer");
    await page.click(".term-fix-offer");
    await harness.eventually("the popover", () => page.evaluate(() => !!document.querySelector(".term-fix")));
    assert.equal(await page.$eval(".term-fix .term-fix-use", (b) => b.disabled), true);
    await page.type(".term-fix .term-fix-input", "Kubernetes");
    assert.equal(await page.$eval(".term-fix .term-fix-use", (b) => b.disabled), false);
    await harness.painted(page);
    await run.screenshot("-popover");
    await page.keyboard.press("Enter");
    await harness.eventually("the flash", () =>
      page.evaluate(() => document.body.textContent.includes("“Kubernetes” is used for the rest of the meeting and kept in your glossary")));
    await harness.eventually("the glossary line saved", () =>
      ((harness.savedSettings(run) || {}).glossary || "") === "Acme | 에크미\nKubernetes | | ~" + heard, 30000);
    const status = await page.evaluate(() => tavro.invoke("material_terms", {}));
    assert.deepEqual(status.corrected, [{ term: "Kubernetes", heard: [heard] }]);
    await harness.painted(page);
    await run.screenshot("-corrected");
    assert.doesNotMatch(run.errors(), /Uncaught/);
  });
});
