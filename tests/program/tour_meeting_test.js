// The tour's online meeting, translated, in tavro-tiny with the real engine: English speech played into the PC's
// sound of a private PulseAudio daemon comes as Korean captions; the Notes tab shows the meeting's live notes
// being taken (the tiny model writes no notes it can read, so none are drawn: the notes' own tests read real
// answers); a question typed into the ask bar is answered; the Mark button marks a line; the notes' save
// switch saves the meeting; End shows the end-of-meeting card, whose link opens the saved-meetings window, which
// lists the meeting and whose Markdown export writes the file the save dialog names. Screenshots beside the log.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const harness = require("../pages/harness");
const pulse = require("./pulse");
const road = require("./road");
const tour = require("./tour");

const EN = require("../../web/i18n/en.json");
const SENTENCES = ["Good morning everyone, thank you for coming.", "Let us look at the numbers for this year.", "We will meet again next week."];

test("an online meeting: translated captions, notes, a question, a mark, saved, its card, listed and exported", { skip: tour.skip() }, async (t) => {
  const around = await road.surroundings(t, "tavro-tour-meeting-", tour.STORE);
  const speech = pulse.speech(around.folder, SENTENCES, 1.5);
  const notes = path.join(around.folder, "notes");
  const { run, captions, seen } = await tour.started(t, around, "tour-meeting", { ui_language: "en", notes_dir: notes });

  const lines = await road.speak(captions, around.daemon, speech);
  assert.equal(lines.length, 3, JSON.stringify(lines));
  for (const line of lines) assert.ok(line.shown.trim() !== "" && !line.orig, "translated: " + JSON.stringify(line));

  await t.test("the Notes tab shows the meeting's live notes being taken", async () => {
    await captions.click('#view-tabs [data-view="notes"]');
    await harness.eventually("the notes being taken", () => captions.evaluate((w) => document.getElementById("notes").textContent.includes(w), EN.notes.making), 15000);
    await harness.painted(captions);
    await run.screenshot("-notes");
    assert.ok(!tour.engineEvents(seen, "notice").some((n) => n.notice === "notes-unavailable"), "live notes are on");
    await captions.click('#view-tabs [data-view="captions"]');
  });

  await t.test("a question typed into the ask bar is answered", async () => {
    const from = seen.length;
    await captions.type("#ask-bar .ab-in", "What will we do next week?");
    await captions.click("#ask-bar .ab-go");
    const answer = await tour.watched(run, seen, "the answer", () => tour.engineEvents(seen, "answer", from)[0]);
    assert.equal(answer.question, "What will we do next week?", JSON.stringify(answer));
    await harness.eventually("the answer shown", () => captions.evaluate(() => !!document.querySelector(".ask-a:not(.ask-wait)")), 15000);
    await harness.painted(captions);
    await run.screenshot("-asked");
  });

  await t.test("the Mark button marks a line, and the save switch saves the meeting", async () => {
    await captions.click("#mark-tool");
    await harness.eventually("a line marked", () => captions.evaluate(() => document.querySelectorAll("#hist .r.marked, .marked").length > 0), 15000);
    await captions.click('#view-tabs [data-view="notes"]');
    await captions.click('#notes-save [data-save="open"]');
    // The whole transcript too, so that the saved meeting keeps its captions.
    await captions.click('#notes-save [data-save-choice="transcript"]');
    await captions.click('#notes-save [data-save="go"]');
    await harness.eventually("saving on", () => captions.evaluate(() => !!document.querySelector("#notes-save .save-on")), 15000);
    await harness.eventually("the meeting's notes file", () => fs.existsSync(notes) && fs.readdirSync(notes).some((f) => /\.json$/.test(f)), 30000);
    await harness.painted(captions);
    await run.screenshot("-saving");
  });

  let started;
  let ended;
  await t.test("End shows the end-of-meeting card", async () => {
    await tour.endMeeting(captions);
    ended = await run.page("/ended.html", 60000);
    await harness.eventually("the card drawn", () => ended.evaluate(() => document.documentElement.dataset.ready === "1" && !!document.querySelector(".ended-title")), 30000);
    const card = await ended.evaluate(() => document.getElementById("card").textContent);
    assert.ok(card.includes(EN.ended.title), card);
    await harness.painted(ended);
    await run.screenshot("-ended");
    started = fs.readdirSync(notes).find((f) => /\.json$/.test(f));
  });

  await t.test("the saved-meetings window lists the meeting, and its Markdown export writes the file", async () => {
    const saved = await tour.openFrom(run, () => ended.click('[data-ended="library"]'), /\/saved\.html/);
    await harness.eventually("the meeting listed", () => saved.evaluate(() => document.querySelectorAll(".saved-item").length === 1), 30000);
    await saved.click(".saved-item");
    await harness.eventually("the meeting open", () => saved.evaluate(() => !!document.querySelector(".saved-item.on")), 15000);
    const file = path.join(around.folder, "meeting.md");
    run.answerDialogs({ save: file });
    await saved.click('[data-tool="markdown"]');
    await harness.eventually("the Markdown file", () => fs.existsSync(file) && fs.readFileSync(file, "utf8").length > 0, 30000);
    const markdown = fs.readFileSync(file, "utf8");
    // The marked line and the captions, as they were shown.
    assert.match(markdown, /## Marked moments\n\n- \*\*\d\d:\d\d\*\* (?!\*Caption not saved)/, markdown);
    for (const line of lines) assert.ok(markdown.includes(line.heard.trim()), line.heard + " in " + markdown);
    await harness.painted(saved);
    await run.screenshot("-saved");
    assert.ok(started, "the notes file of the meeting");
  });
});
