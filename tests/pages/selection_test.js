// Translating and polishing text in the selection window of the real program, as a user would: the selection
// shortcut opens the window beside the pointer, text typed into it is translated by the local model (the fake
// llama-server answering by prompt), and on the Polish tab with Casual it is polished; changing the tone while a
// run is out shows the newest run's answer only. Screenshots of the translation and the polish.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { execFileSync } = require("node:child_process");
const harness = require("./harness");

const xdotool = (...args) => execFileSync("xdotool", args.map(String), { encoding: "utf8", timeout: 20000 }).trim();

// fakeModel: the fake llama-server as the local model's server in `folder`, answering by prompt.
function fakeModel(folder) {
  const dir = path.join(folder, "fake-llama");
  fs.mkdirSync(dir, { recursive: true });
  fs.symlinkSync(process.env.TAVRO_FAKE_LLAMA, path.join(dir, "llama-server"));
  const replies = [
    { when: ["polish what they wrote in English", "friendly tone", "can u send the file tmrw"], answers: ["Hey, could you send me the file tomorrow?"] },
    { when: ["polish what they wrote in English", "polite, professional tone", "can u send the file tmrw"], answers: ["Could you please send me the file tomorrow?"] },
    { when: ["can u send the file tmrw"], answers: ["그 파일 내일 보내 줄 수 있어요?"] },
    { when: ["Can we meet on Friday?"], answers: ["금요일에 만날 수 있을까요?"] },
  ];
  fs.writeFileSync(path.join(dir, "fake.json"), JSON.stringify({ replies }));
  return path.join(dir, "llama-server");
}

test("the selection window translates typed text and polishes it in the tone picked", async (t) => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "tavro-selection-"));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const run = await harness.start({
    name: "selection",
    program: harness.programs.tavro,
    settings: { ...harness.setUpDone(folder), llama_server: fakeModel(folder), translation_in_app: false, ui_language: "en", auto_listen: false },
  });
  t.after(() => run.stop());
  await run.waitForLog("shortcuts: the global keys are held", 60000);

  xdotool("mousemove", 300, 200);
  xdotool("key", "ctrl+alt+t");
  const page = await run.page("/selection.html");
  await harness.eventually("the window drawn", () => page.evaluate(() => document.documentElement.dataset.ready === "1"));
  const at = await page.evaluate(() => ({ x: window.screenX, y: window.screenY, title: document.title }));
  assert.equal(at.title, "Selected text");
  assert.ok(at.x >= 300 && at.x <= 330 && at.y >= 200 && at.y <= 260, "beside the pointer: " + JSON.stringify(at));

  const shown = () =>
    page.evaluate(() => ({
      into: document.getElementById("selection-into").textContent,
      text: document.getElementById("selection-output").textContent,
      copy: !document.getElementById("selection-copy").hidden,
      replace: !document.getElementById("selection-replace").hidden,
    }));

  await t.test("typed text is translated on this device", async () => {
    await page.type("#selection-text", "Can we meet on Friday?");
    await harness.eventually("the translation", async () => (await shown()).text === "금요일에 만날 수 있을까요?", 60000);
    assert.deepEqual(await shown(), { into: "Translated into Korean", text: "금요일에 만날 수 있을까요?", copy: true, replace: false });
    await harness.painted(page);
    await run.screenshot("-translated");
  });

  await t.test("on the Polish tab with Casual the text is polished; the newest run's answer stands", async () => {
    await page.evaluate(() => {
      const box = document.getElementById("selection-text");
      box.value = "can u send the file tmrw";
      box.dispatchEvent(new Event("input"));
    });
    await harness.eventually("the translation of the new text", async () => (await shown()).text === "그 파일 내일 보내 줄 수 있어요?", 60000);
    await page.click("#selection-tab-polish");
    await page.click("#selection-tone-polite");
    await page.click("#selection-tone-casual"); // two runs still out when the last one starts
    await harness.eventually("the casual polish", async () => (await shown()).text === "Hey, could you send me the file tomorrow?", 60000);
    // Every run has been answered once the model saw all four requests of this text; none replaced the newest.
    const asked = () => fs.readFileSync(path.join(folder, "fake-llama", "requests.jsonl"), "utf8").split("\n").filter((l) => l.includes("tmrw")).length;
    await harness.eventually("all four requests answered", () => asked() >= 4, 60000);
    assert.deepEqual(await shown(), { into: "Polished in English", text: "Hey, could you send me the file tomorrow?", copy: true, replace: false });
    assert.equal(await page.evaluate(() => localStorage.getItem("selection-tone")), "casual");
    await harness.painted(page);
    await run.screenshot("-polished");
  });
});
