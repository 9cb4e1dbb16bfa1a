// The captions window's shapes in the real program, replaying a meeting: the floating window and its header
// giving way as it narrows (pause, ⋯ and end keep their labels inside the window), the tabbed narrow window,
// the history following its newest line across a dock and an undock, the docked strip at the top and the
// bottom with its one 40 px row, the viewing band with its slim notice, mini captions, and the smallest
// window keeping a notice's title and buttons. A screenshot of each shape beside the log.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const harness = require("./harness");

async function painted(page) {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await harness.sleep(300);
}

// The shell keeps the captions window at least this large; smaller sizes are the page's viewport emulated.
const SHELL_MIN = { width: 560, height: 360 };

// sized: the window at `width` × `height`, once the page sees it.
async function sized(page, width, height) {
  if (width < SHELL_MIN.width || height < SHELL_MIN.height) {
    await page.evaluate((w, h) => tavro.window.setSize(w, h), Math.max(width, SHELL_MIN.width), Math.max(height, SHELL_MIN.height));
    await page.setViewport({ width, height });
  } else {
    await page.setViewport(null).catch(() => {});
    await page.evaluate((w, h) => tavro.window.setSize(w, h), width, height);
  }
  await harness.eventually("the window at " + width + " × " + height, () =>
    page.evaluate((w, h) => Math.abs(innerWidth - w) <= 2 && Math.abs(innerHeight - h) <= 2, width, height),
  );
  await harness.sleep(200); // the resize handling's 120 ms
  await painted(page);
}

// shaped: the settings patched and the root's classes following them.
async function shaped(page, patch, check, arg = null) {
  await page.evaluate((p) => tavro.invoke("save_settings", { patch: p }), patch);
  await harness.eventually("the shape of " + JSON.stringify(patch), () => page.evaluate(check, arg));
  await harness.sleep(300);
  await painted(page);
}

// header: where the pill group and the labels of pause, ⋯ and end are, and the header's steps.
const header = (page) =>
  page.evaluate(() => {
    const box = (el) => {
      const r = el.getBoundingClientRect();
      return { left: Math.round(r.left), right: Math.round(r.right), top: Math.round(r.top), height: Math.round(r.height) };
    };
    const shows = (el) => !!el && el.getClientRects().length > 0 && getComputedStyle(el).display !== "none";
    const group = document.getElementById("pill-group");
    return {
      width: innerWidth,
      head: box(document.querySelector("header.head")),
      group: box(group),
      steps: ["sq-mark", "sq-whisper", "sq-tabs", "sq-tight"].filter((c) => document.querySelector("header.head").classList.contains(c)),
      labels: {
        pause: Array.from(document.querySelectorAll("#pause-tool > span"))
          .filter(shows)
          .map((e) => e.textContent),
        more: shows(document.querySelector("#more-tool > span")),
        end: shows(document.querySelector("#close .end-long")) || shows(document.querySelector("#close .end-short")),
        mark: shows(document.querySelector("#mark-tool > span")),
      },
      tabbed: document.getElementById("panel").classList.contains("tabbed"),
      tabs: shows(document.getElementById("view-tabs")),
      grip: shows(document.getElementById("move-grip")),
    };
  });

const followingAtEnd = (page) =>
  page.evaluate(() => {
    const h = document.getElementById("hist");
    return h.scrollTop + h.clientHeight >= h.scrollHeight - 4;
  });

test("the captions window's shapes", async (t) => {
  // The shapes are checked over the whole meeting, its notice in: its script played four times as fast.
  const { run, page } = await harness.captionsMeeting(t, "caption-layouts", harness.quickened(t, "meeting.jsonl", 4));
  // The pause button shows while listening or paused; it is part of what must stay inside the window.
  await page.evaluate(() => (document.getElementById("pause-tool").hidden = false));

  await t.test("the floating window: an 86 px header, the pill group inside it, one pause label", async () => {
    await sized(page, 1040, 560);
    const h = await header(page);
    assert.equal(h.head.height, 86, JSON.stringify(h));
    assert.ok(h.group.right <= h.width - 6 && h.group.left >= 0, JSON.stringify(h));
    assert.deepEqual(h.labels.pause, ["Pause"], "pause says one thing at a time");
    assert.equal(h.tabbed, false);
    assert.equal(h.grip, true);
    await run.screenshot("-floating");
  });

  await t.test("narrower, the header gives way step by step; pause, ⋯ and end keep their labels", async () => {
    let last = -1;
    for (const width of [760, 620, 520, 440, 380]) {
      await sized(page, width, 420);
      const h = await header(page);
      assert.ok(h.steps.length >= last, "the steps only grow as the window narrows: " + JSON.stringify(h));
      last = h.steps.length;
      assert.ok(h.group.right <= h.width && h.group.left >= 0, width + ": " + JSON.stringify(h));
      assert.deepEqual(h.labels.pause, ["Pause"], width + ": " + JSON.stringify(h));
      assert.equal(h.labels.more && h.labels.end, true, width + ": " + JSON.stringify(h));
      assert.equal(h.tabbed, true, width + ": below 900 px the views are tabs");
    }
    assert.ok(last >= 1, "a 380 px window needs at least one step");
    await sized(page, 620, 420);
    await painted(page);
    await run.screenshot("-tabbed");
  });

  await t.test("the history follows its newest line across a dock and an undock", async () => {
    await sized(page, 700, 420);
    await page.click("#history").catch(() => page.evaluate(() => document.getElementById("history").click()));
    await harness.eventually("the history open", () => page.evaluate(() => document.getElementById("panel").classList.contains("open")));
    await painted(page);
    assert.equal(await followingAtEnd(page), true);
    await shaped(page, { caption_position: "top" }, () => document.documentElement.classList.contains("top"));
    await harness.eventually("following in the strip", () => followingAtEnd(page));
    await shaped(page, { caption_position: "floating" }, () => !document.documentElement.classList.contains("top"));
    await harness.eventually("following after the undock", () => followingAtEnd(page));
    await page.evaluate(() => document.getElementById("history").click());
  });

  await t.test("the docked strip at the top and the bottom: one 40 px row without the grip", async () => {
    for (const [where, cls] of [
      ["top", "top"],
      ["bottom", "dock-bottom"],
    ]) {
      await shaped(page, { caption_position: where }, (c) => document.documentElement.classList.contains(c), cls);
      await page.evaluate(() => document.documentElement.classList.remove("edge"));
      const h = await header(page);
      assert.equal(h.head.height, 40, where + ": " + JSON.stringify(h));
      assert.equal(h.grip, false, where);
      assert.equal(h.tabs, false, where);
      assert.ok(h.group.right <= h.width, where + ": " + JSON.stringify(h));
      const ask = await page.evaluate(() => getComputedStyle(document.getElementById("ask-bar")).display);
      assert.equal(ask, "none", "no floating ask field in the strip");
      await run.screenshot("-strip-" + where);
    }
  });

  await t.test("the viewing band: a notice is one slim row and the status row shows with it", async () => {
    await shaped(page, { caption_position: "floating", profile: "viewing" }, () => document.documentElement.classList.contains("viewing"));
    await page.evaluate(() => {
      const card = document.getElementById("cpu-slow");
      card.innerHTML = '<div class="txt"><b>Captions are running late</b><p>Recognition runs on the processor.</p></div><div class="btns"><button type="button" class="pri">Got it</button></div>';
      card.hidden = false;
    });
    await painted(page);
    const band = await page.evaluate(() => {
      const card = document.getElementById("cpu-slow").getBoundingClientRect();
      return {
        row: document.getElementById("row-notice").hidden,
        cardHeight: Math.round(card.height),
        body: getComputedStyle(document.querySelector("#cpu-slow p")).display,
        head: getComputedStyle(document.querySelector("header.head")).opacity,
      };
    });
    assert.equal(band.row, true, "the row never shows in the band");
    assert.ok(band.cardHeight <= 40, JSON.stringify(band));
    assert.equal(band.body, "none", "only the title and buttons");
    assert.equal(band.head, "1", "with a notice the status row stays visible");
    await run.screenshot("-band");
    await page.evaluate(() => (document.getElementById("cpu-slow").hidden = true));
  });

  await t.test("mini captions", async () => {
    await shaped(page, { profile: "meeting", caption_mini: true }, () => document.documentElement.classList.contains("mini"));
    await run.screenshot("-mini");
  });

  await t.test("the smallest window keeps a notice's title and buttons in its row", async () => {
    await shaped(page, { caption_position: "floating", caption_mini: false }, () => !document.documentElement.classList.contains("mini"));
    await sized(page, 380, 150);
    await page.evaluate(() => {
      const card = document.getElementById("cpu-slow");
      card.hidden = false;
    });
    await harness.eventually("the notice row", () => page.evaluate(() => !document.getElementById("row-notice").hidden));
    await page.evaluate(() => document.querySelector("#row-notice .nb-open").click());
    await painted(page);
    const small = await page.evaluate(() => {
      const card = document.getElementById("cpu-slow");
      const r = card.getBoundingClientRect();
      const title = card.querySelector("b").getBoundingClientRect();
      const button = card.querySelector(".btns button").getBoundingClientRect();
      return { expanded: card.classList.contains("expanded"), top: r.top, bottom: r.bottom, title: title.bottom, button: button.bottom, height: innerHeight };
    });
    assert.equal(small.expanded, true);
    assert.ok(small.title <= small.height && small.button <= small.height, JSON.stringify(small));
    await run.screenshot("-smallest");
    assert.equal(run.exited(), null, run.errors());
  });
});
