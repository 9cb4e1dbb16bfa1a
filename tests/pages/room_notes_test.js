// The room window in the real program with same-language captions: its pair names the one language heard, no
// notes come by themselves, and "Take notes" in the notes section asks the session for them, which then says it
// is getting them ready; then the mode menu's Watching, a change of the profile alone, gives the room window's
// place to the captions window.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const harness = require("./harness");

const EN = require("../../web/i18n/en.json");

test("the room window's Take notes with same-language captions, then Watching from its mode menu", async (t) => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "tavro-room-notes-"));
  harness.undo(t, () => fs.rmSync(folder, { recursive: true, force: true }));
  const run = await harness.start({
    name: "room_notes",
    program: harness.programs.tavro,
    settings: { ...harness.setUpDone(folder), ui_language: "en", profile: "meeting", mode: "room", room_view: true, source: "mic", auto_listen: false, caption_language: "same", meeting_language: "en" },
    env: { TAVRO_TEST_SESSION: path.join(__dirname, "meetings", "room_same.jsonl") },
  });
  harness.undo(t, () => run.stop());
  const page = await run.page("/room.html");
  await harness.eventually("the room page started", () => page.evaluate(() => document.documentElement.dataset.ready === "1"));
  // The page asks for the session as it starts and the session comes up on its own task: an ask before it runs
  // reaches no session and is dropped (the page then says it is getting the notes ready until the next run's
  // start). The scripted session says no "loading" that would bring the button back, so the press waits for the
  // meeting's first line, as a user sees the meeting running before asking for its notes.
  await harness.eventually("the meeting's first line", () => page.evaluate(() => !!document.querySelector("#flow .row[data-line]")), 20000);
  // Captioned as heard, the head's pair names the one language spoken, not the pair the settings would translate.
  assert.equal(await page.evaluate(() => document.getElementById("live-pair").textContent), "English");
  // The notes panel may draw itself again as the page settles: the button is looked up again until a press lands.
  const said = await harness.eventually("the Take notes button pressed", async () => {
    const take = await page.$('#notes-body [data-notes="take"]');
    if (!take) return null;
    const text = await take.evaluate((b) => b.textContent);
    await take.click();
    return text;
  }, 20000);
  assert.equal(said, EN.notes.same_language_take);
  await run.waitForLog("scripted session: take_notes", 15000);
  await harness.eventually("getting them ready", () =>
    page.evaluate((words) => document.getElementById("notes-body").textContent.includes(words), EN.notes.same_language_loading),
  );
  await harness.painted(page);
  await run.screenshot();

  await page.evaluate(() => document.getElementById("mode-pill").click());
  await harness.eventually("the mode menu", () => page.evaluate(() => !document.getElementById("mode-menu").hidden));
  // The room window may close before the click's call comes back.
  await page.evaluate(() => document.querySelector('#mode-menu [data-mode="watching"]').click()).catch(() => {});
  const captions = await run.page(/^tavro:\/\/app\/(index\.html)?$/);
  assert.ok(captions);
  await harness.eventually("the room window gone", () => !run.browser.targets().some((t) => t.url().endsWith("/room.html")), 20000);
  assert.equal(harness.savedSettings(run).profile, "viewing");
});
