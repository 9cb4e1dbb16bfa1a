// Closing the caption window from the window manager (alt+F4) during a live meeting: the window stays, its page
// alone hears "close-asked" with "captions" and asks whether to end the meeting, and the meeting goes on.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const harness = require("../pages/harness");

// captionWindows: the X ids of the windows titled exactly "Tavro" (the caption window's declared title).
function captionWindows() {
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--name", "^Tavro$"], { encoding: "utf8" })
      .split("\n")
      .filter(Boolean);
  } catch (e) {
    return []; // xdotool ends with 1 when nothing matches
  }
}

test("alt+F4 on the caption window during a meeting asks the page instead of ending the meeting", async (t) => {
  const { run, page } = await harness.captionsMeeting(t, "program-close", "meeting.jsonl");
  await harness.bridged(page);
  await page.evaluate(async () => {
    window.closeAsks = [];
    window.states = [];
    await tavro.listen("close-asked", (e) => window.closeAsks.push(e.payload));
    await tavro.listen("engine", (e) => e.payload && e.payload.kind === "state" && window.states.push(e.payload.state));
  });
  const windows = await harness.eventually("the caption window on the desktop", () => {
    const found = captionWindows();
    return found.length > 0 && found;
  });
  const id = windows[0];
  execFileSync("xdotool", ["windowactivate", "--sync", id, "key", "--clearmodifiers", "alt+F4"], { timeout: 20000 });

  const asks = await harness.eventually("the page asked", () => page.evaluate(() => window.closeAsks.length > 0 && window.closeAsks));
  assert.deepEqual(asks, ["captions"]);
  await harness.eventually("the question to end the meeting", () =>
    page.evaluate(() => !!document.querySelector("dialog.app-modal[open]"))
  );
  await harness.painted(page);
  await run.screenshot("-asked");
  assert.ok(captionWindows().includes(id), "the caption window was closed");
  const states = await page.evaluate(() => window.states);
  assert.ok(!states.includes("stopped"), "the meeting ended: " + JSON.stringify(states));
});
