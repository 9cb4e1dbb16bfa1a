// A media file probed in the real program in the watching mode: an M4A made here is picked in the captions
// window's open dialog and the probe answers its length (as ffprobe states it) and the estimate of a run, with
// the saved-notes folder the subtitles would go to. A path the dialog did not give is refused. Screenshot beside
// the log.
"use strict";
const test = require("node:test");
const assert = require("../../web/testing/assert.js");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const harness = require("./harness");

const MAKE_MEDIA = path.join(__dirname, "..", "..", "app", "viewing", "file_captions", "testdata", "make-media");

test("the file-captions probe in the watching mode", async (t) => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "tavro-file-captions-"));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const media = path.join(folder, "media");
  execFileSync(MAKE_MEDIA, [media], { stdio: "ignore" });
  const m4a = path.join(media, "sound.m4a");
  const stated = Number(
    execFileSync("ffprobe", ["-v", "error", "-select_streams", "0", "-show_entries", "stream=duration", "-of", "default=nw=1:nk=1", m4a])
      .toString()
      .trim(),
  );
  assert.ok(stated > 4 && stated < 6, String(stated));

  const run = await harness.start({
    name: "file-captions",
    program: harness.programs.tavro,
    settings: {
      ...harness.setUpDone(folder),
      ui_language: "en",
      profile: "viewing",
      auto_listen: false,
      caption_position: "floating",
    },
    // Live captions over a scripted session, as the watching mode shows them beside a file's probe.
    env: { TAVRO_TEST_SESSION: path.join(__dirname, "meetings", "meeting.jsonl") },
  });
  t.after(() => run.stop());
  const page = await run.page(/^tavro:\/\/app\/(index\.html)?$/);
  await harness.eventually("the captions page started", () => page.evaluate(() => document.documentElement.dataset.ready === "1"));
  await harness.eventually("the watching mode", () => page.evaluate(() => document.documentElement.classList.contains("viewing")));

  await t.test("a path no dialog gave is refused and nothing is opened", async () => {
    const refused = await page.evaluate((file) => tavro.invoke("file_captions_probe", { path: file }).then(
      () => "answered",
      (error) => String((error && (error.code || error.message)) || error),
    ), m4a);
    assert.match(refused, /the file was not picked/);
  });

  await t.test("the M4A picked in the open dialog answers its length and estimate", async () => {
    run.answerDialogs({ open: m4a });
    const answer = await page.evaluate(async () => {
      const picked = await tavro.dialog.open({ title: "A media file" });
      return { picked, probe: await tavro.invoke("file_captions_probe", { path: picked }) };
    });
    assert.equal(answer.picked, m4a);
    const probe = answer.probe;
    assert.ok(Math.abs(probe.seconds - stated) < 1024 / 44100, JSON.stringify(probe));
    // No graphics recognition here and no run measured yet: 1.5 s of work per second of media.
    assert.ok(Math.abs(probe.estimate - stated * 1.5) < 1e-6, JSON.stringify(probe));
    assert.equal(probe.max, 7200);
    assert.equal(probe.mask, false);
    assert.match(probe.dir, /meeting-notes$/);
    const status = await page.evaluate(() => tavro.invoke("file_captions_status", {}));
    assert.equal(status.state, "");
    assert.equal(status.busy, false);
    // What the probe answered, shown on the page for the screenshot (the file card is not built yet).
    await page.evaluate((text) => {
      const note = document.createElement("pre");
      note.id = "probe-answer";
      note.style.cssText = "position:fixed;left:8px;top:8px;z-index:99;margin:0;padding:8px;background:#fff;color:#000;font:13px monospace";
      note.textContent = text;
      document.body.appendChild(note);
    }, "file_captions_probe sound.m4a\n" + JSON.stringify(probe, null, 1));
    await harness.painted(page);
    await run.screenshot();
    assert.doesNotMatch(run.errors(), /Uncaught/);
  });
});
