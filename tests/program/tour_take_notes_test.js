// The tour's live notes asked for, in tavro-tiny with the real engine: a meeting captioned in the language it is
// spoken loads no translation model, and its Notes tab says so beside "Make live notes"; the button loads the
// model for notes, and once the session has taken them the tab shows the meeting's notes (the tiny store's model
// answers the notes' request in its form). Screenshots beside the log.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const harness = require("../pages/harness");
const pulse = require("./pulse");
const road = require("./road");
const tour = require("./tour");

const EN = require("../../web/i18n/en.json");
const SENTENCES = ["Good morning everyone, thank you for coming.", "Let us look at the numbers for this year."];

test("a meeting captioned in its own language: Make live notes loads the model, and the notes tab fills", { skip: tour.skip() }, async (t) => {
  const around = await road.surroundings(t, "tavro-tour-take-notes-", tour.STORE);
  const speech = pulse.speech(around.folder, SENTENCES, 1.5);
  const { run, captions, seen } = await tour.started(t, around, "tour-take-notes", { ui_language: "en", caption_language: "same" });
  const body = () => captions.evaluate(() => document.getElementById("notes-body").textContent);

  await captions.click('#view-tabs [data-view="notes"]');
  await harness.eventually("the offer of live notes", async () => (await body()).includes(EN.notes.same_language), 15000);
  // Captioned as heard, the head's pair names the one language spoken, not the pair the settings would translate.
  await harness.eventually("the pair as heard", () => captions.evaluate(() => document.getElementById("live-pair").textContent === "English"), 15000);
  // Drawn as a button, also in this window, which loads no sheet of the pages' buttons.
  const look = await captions.evaluate(() => {
    const style = getComputedStyle(document.querySelector('#notes-body [data-notes="take"]'));
    return { background: style.backgroundColor, height: parseFloat(style.height) };
  });
  assert.ok(look.background !== "rgba(0, 0, 0, 0)" && look.height >= 28, "a button: " + JSON.stringify(look));
  await harness.painted(captions);
  await run.screenshot("-offer");
  await captions.click('#notes-body [data-notes="take"]');
  await tour.watched(run, seen, "the model for notes ready", () => tour.engineEvents(seen, "notice").some((n) => n.notice === "notes-ready"), 120000);
  assert.ok(!tour.engineEvents(seen, "notice").some((n) => n.notice === "notes-unavailable"), "the model for notes loaded");

  await captions.click('#view-tabs [data-view="captions"]');
  const lines = await road.speak(captions, around.daemon, speech);
  assert.equal(lines.length, 2, JSON.stringify(lines));
  for (const line of lines) assert.equal(line.shown.trim(), line.heard.trim(), "captioned as said: " + JSON.stringify(line));

  await captions.click('#view-tabs [data-view="notes"]');
  // A round is due once the first line has waited half a minute.
  const notes = await tour.watched(run, seen, "the notes taken", () => tour.engineEvents(seen, "notes").find((n) => n.topics.length > 0));
  assert.ok(lines.some((l) => l.id === notes.topics[0].line), "the topic starts at a line of the meeting: " + JSON.stringify(notes));
  const topic = await harness.eventually("the topic on the notes tab", () => captions.evaluate(() => (document.querySelector("#notes .nc-card-topic .nc-item") || {}).textContent), 15000);
  assert.equal(topic, notes.topics[0].title);
  await harness.painted(captions);
  await run.screenshot("-notes");
});
