// The tour's in-person meeting with two voices, in tavro-tiny with the real engine and the tiny store's speaker
// model (whose voice print is the length of what is said: a long sentence and a short one are two voices) over
// a private PulseAudio daemon whose microphone hears two people: the captions window tells the speakers apart
// (once the user agrees where it asks), lists them in its row of participants, and a name typed for one labels its lines. Voice
// separation is a watching setting, reached in the tour's watching. Screenshots beside the log.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const harness = require("../pages/harness");
const pulse = require("./pulse");
const road = require("./road");
const tour = require("./tour");

test("an in-person meeting tells two voices apart, and a name given to one labels its lines", { skip: tour.skip() }, async (t) => {
  const around = await road.surroundings(t, "tavro-tour-voices-", tour.STORE);
  const [long] = pulse.speech(around.folder, ["Good morning everyone, thank you all for coming to the meeting today."], 1.5, "en-us");
  const [short] = pulse.speech(around.folder, ["Yes, I agree."], 1.5, "en-gb+f3");
  const { run, captions, seen } = await tour.started(t, around, "tour-voices", { ui_language: "en", mode: "room", room_view: false, source: "mic" });

  const heard = async (wav, n) => {
    await around.daemon.play(wav);
    await tour.watched(run, seen, "line " + n, () => tour.engineEvents(seen, "line").length >= n);
    // Where the session asks before it tells voices apart, the user agrees.
    if (await captions.evaluate(() => !document.getElementById("consent").hidden)) await captions.click("#consent-yes");
  };
  // The speakers' thread finds the second voice over a few of its stretches.
  await heard(long, 1);
  await heard(short, 2);
  await heard(long, 3);
  await heard(short, 4);
  const speakers = () => captions.evaluate(() => [...document.querySelectorAll("#ppl button[data-speaker]")].map((b) => [Number(b.dataset.speaker), b.textContent.trim()]));
  await tour.watched(run, seen, "two speakers in the row", async () => (await speakers()).length === 2).catch(async (e) => {
    const lines = tour.engineEvents(seen, "line").map((l) => l.speaker);
    throw new Error(e.message + "; the lines' speakers: " + JSON.stringify(lines) + "; the row: " + JSON.stringify(await speakers()));
  });
  await harness.painted(captions);
  await run.screenshot("-two");

  const [first] = await speakers();
  // The row is drawn again as voices talk: a click that missed its button is made again.
  await harness.eventually("the name field", async () => {
    if (await captions.$("#ppl .p-rename")) return true;
    await captions.click('#ppl button[data-speaker="' + first[0] + '"]').catch(() => {});
    return !!(await captions.$("#ppl .p-rename"));
  }, 15000);
  await captions.type("#ppl .p-rename", "Mina");
  await captions.keyboard.press("Enter");
  await harness.eventually("the name in the row", async () => (await speakers()).some(([n, name]) => n === first[0] && name.includes("Mina")), 15000);
  await harness.eventually("the name on the speaker's lines", () => captions.evaluate(() => document.querySelector("section.body").textContent.includes("Mina")), 15000);
  await harness.painted(captions);
  await run.screenshot("-named");
});
