// Motion: the level's smoothing, dots and bars, the glow driver on a hand-run frame scheduler (frames only while
// the level moves; none in silence, while not listening or with motion off), the setting, entrances, dimming
// and the sweep's phase.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const { loadPage, fakeMedia } = require("../testing/page.js");
const loaded = loadPage("index.html", { through: "shared/motion.js" });
const motion = loaded.globals;

const REDUCE = "(prefers-reduced-motion: reduce)";

test("smoothLevel follows the target and lands on it", () => {
  assert.equal(motion.smoothLevel(0, 1, 0), 0);
  assert.equal(motion.smoothLevel(0.4, 1, -5), 0.4);
  assert.ok(motion.smoothLevel(0, 1, 16) > 0 && motion.smoothLevel(0, 1, 16) < 0.15);
  assert.equal(motion.smoothLevel(0.998, 1, 16), 1);
  assert.equal(motion.smoothLevel(0.003, 0, 16), 0);
  assert.ok(Math.abs(motion.smoothLevel(1, 0, 120) - Math.exp(-1)) < 1e-9);
  assert.ok(motion.smoothLevel(0, 1, 16, 60) > motion.smoothLevel(0, 1, 16));
});

test("dots and wave bars", () => {
  assert.deepEqual(motion.waveLevels(0), [0.3, 0.3, 0.3, 0.3]);
  for (const v of motion.waveLevels(1)) assert.ok(v > 0.3 && v <= 1);
  assert.ok(new Set(motion.waveLevels(0.4)).size > 1, "the bars never move as one block");
  assert.deepEqual(motion.waveLevels("loud"), [0.3, 0.3, 0.3, 0.3]);
  assert.deepEqual(motion.waveLevels(7), motion.waveLevels(1));
  assert.deepEqual(motion.dotLevels(0), [0, 0, 0]);
  const quiet = motion.dotLevels(0.2);
  assert.ok(quiet[0] > 0 && quiet[2] === 0, "the first dot with any voice, the third only with a loud one");
  assert.deepEqual(motion.dotLevels(1), [1, 1, 1]);
  assert.equal(motion.dotsHtml(), '<span class="p-dots" aria-hidden="true"><i></i><i></i><i></i></span>');
  assert.deepEqual([0, 1, 2, 3, 9, -1].map(motion.ageOpacity), [1, 0.72, 0.44, 0.25, 0.25, 1]);
});

test("the sweep's and an entrance's phase as animation delays", () => {
  assert.equal(motion.sweepDelay(1650), "-50ms");
  assert.equal(motion.sweepDelay(1600), "0ms");
  assert.equal(motion.enterDelay(0, 499), "-499ms");
  assert.equal(motion.enterDelay(0, 500), undefined);
  assert.equal(motion.enterDelay(100, 50), undefined);
  assert.equal(motion.enterDelay(1000, 1000), "0ms");
});

test("the setting and the system's reduced motion", () => {
  const media = fakeMedia();
  const run = loadPage("setup.html", { through: "shared/motion.js", body: "",  prepare: (w) => (w.matchMedia = media) });
  const applyMotion = run.global("applyMotion");
  const reduced = () => run.global("motionReduced")(media, run.document);
  assert.equal(applyMotion({}), true);
  assert.equal(run.root.classList.contains("no-motion"), false);
  assert.equal(applyMotion(null), true);
  assert.equal(applyMotion({ motion: false }), false);
  assert.equal(run.root.classList.contains("no-motion"), true);
  assert.equal(reduced(), true, "no-motion wins even where the system allows motion");
  assert.equal(applyMotion({ motion: true }), true);
  assert.equal(reduced(), false);
  media.change(REDUCE, true);
  assert.equal(reduced(), true);
  assert.equal(motion.motionReduced(undefined, undefined), false);
  assert.equal(motion.motionReduced(() => { throw new Error("no queries"); }, undefined), false);
});

// glowPage: a driver over a page's glow layer, dots and wave, with frames run by hand.
function glowPage() {
  const run = loadPage("setup.html", { through: "shared/motion.js", body: "", 
    body: '<div id="m-glow" class="m-glow"></div><span id="dots" class="p-dots"><i></i><i></i><i></i></span>' +
      '<span id="wave" class="wave"><i></i><i></i><i></i><i></i></span>',
    prepare: (w) => (w.matchMedia = fakeMedia()),
  });
  const frames = [];
  const driver = run.global("edgeGlow")({
    glow: () => run.document.getElementById("m-glow"),
    dots: () => [run.document.getElementById("dots"), run.document.getElementById("wave"), null],
    frame: (fn) => frames.push(fn),
  });
  let time = 1000;
  const runFrames = (most = 200) => {
    let ran = 0;
    while (frames.length && ran < most) {
      frames.shift()((time += 16));
      ran += 1;
    }
    return ran;
  };
  return { run, driver, frames, runFrames, opacity: () => Number(run.document.getElementById("m-glow").style.opacity) };
}

test("the glow driver draws only while the level moves", () => {
  const g = glowPage();
  g.driver.level(0.8);
  assert.equal(g.frames.length, 0, "not listening: no frame");
  g.driver.listening(true);
  g.driver.level(0.8);
  assert.equal(g.frames.length, 1);
  g.driver.level(0.9);
  g.driver.level(0.8);
  assert.equal(g.frames.length, 1, "at most one frame pending");
  const ran = g.runFrames();
  assert.ok(ran > 1 && ran < 200, "frames stop once the level is reached: " + ran);
  assert.equal(g.opacity(), 0.8);
  const wave = Array.from(g.run.document.querySelectorAll("#wave i")).map((bar) => bar.style.transform);
  assert.equal(wave.length, 4);
  assert.ok(new Set(wave).size > 1, wave.join());
  const dot = g.run.document.querySelector("#dots i");
  assert.equal(Number(dot.style.opacity), 1);
  assert.match(dot.style.transform, /^translateY\(-2(\.00)?px\)$/);
  g.driver.level(0.8);
  assert.equal(g.frames.length, 0, "the same level again draws nothing");
  g.driver.level("loud");
  assert.equal(g.frames.length, 1, "a level that is not a number counts as silence");
  g.runFrames();
  assert.equal(g.opacity(), 0);
  g.driver.level(0);
  assert.equal(g.frames.length, 0, "silence asks for no frame");
  g.driver.level(0.5);
  g.runFrames(3);
  g.driver.listening(false);
  assert.equal(g.opacity(), 0);
  g.runFrames();
  assert.equal(g.opacity(), 0);
  g.driver.level(0.9);
  assert.equal(g.frames.length, 0);
});

test("with motion off the glow asks for no frame", () => {
  const g = glowPage();
  g.run.global("applyMotion")({ motion: false });
  g.driver.listening(true);
  g.driver.level(1);
  assert.equal(g.frames.length, 0);
});

// The caption window's current row lives as long as the window and enters again at every line: an entrance
// started over before the last one ended (no end event) keeps one listener on it, not one for each line.
test("an entrance started over keeps one listener on its row", () => {
  const run = loadPage("setup.html", { through: "shared/motion.js", body: '<div class="row" id="cur"></div>', prepare: (w) => (w.matchMedia = fakeMedia()) });
  const row = run.document.getElementById("cur");
  let listening = 0;
  const add = row.addEventListener.bind(row);
  const remove = row.removeEventListener.bind(row);
  row.addEventListener = (type, fn, options) => {
    if (type === "animationend") listening += 1;
    add(type, fn, options);
  };
  row.removeEventListener = (type, fn, options) => {
    if (type === "animationend") listening -= 1;
    remove(type, fn, options);
  };
  const lineEntered = run.global("lineEntered");
  for (let line = 0; line < 50; line++) lineEntered(row);
  assert.equal(listening, 1);
  row.dispatchEvent(new run.window.Event("animationend"));
  assert.equal(listening, 0);
  assert.equal(row.classList.contains("m-in"), false);
});

test("an entrance plays once from its start; dimming by age; the sweep keeps its phase", () => {
  const media = fakeMedia();
  const run = loadPage("setup.html", { through: "shared/motion.js", body: "", 
    body: '<div id="flow">' + [1, 2, 3, 4, 5, 6].map((i) => `<div class="row" data-id="${i}"><b>w</b></div>`).join("") +
      '<div class="row" data-tail="1"></div><i class="m-sweep"></i><i class="m-sweep"></i></div>',
    prepare: (w) => (w.matchMedia = media),
  });
  const rows = Array.from(run.document.querySelectorAll(".row"));
  const lineEntered = run.global("lineEntered");
  rows[0].classList.add("plain");
  lineEntered(rows[0], "m-in", "plain");
  assert.deepEqual(Array.from(rows[0].classList), ["row", "m-in"]);
  rows[0].querySelector("b").dispatchEvent(new run.window.Event("animationend", { bubbles: true }));
  assert.equal(rows[0].classList.contains("m-in"), true, "a word's end is not the row's");
  rows[0].dispatchEvent(new run.window.Event("animationend"));
  assert.equal(rows[0].classList.contains("m-in"), false);
  lineEntered(null);
  media.change(REDUCE, true);
  lineEntered(rows[1]);
  assert.equal(rows[1].classList.contains("m-in"), false, "nothing under reduced motion");

  run.global("dimRows")(run.document.getElementById("flow"));
  const ages = rows.map((row) => row.style.getPropertyValue("--age"));
  assert.deepEqual(ages, ["", "", "", "0.25", "0.44", "0.72", "1"]);
  rows[3].remove();
  run.global("dimRows")(run.document.getElementById("flow"));
  assert.equal(rows[2].style.getPropertyValue("--age"), "0.25");

  run.global("keepSweep")(run.document, ".m-sweep", 1650);
  assert.deepEqual(Array.from(run.document.querySelectorAll(".m-sweep")).map((e) => e.style.animationDelay), ["-50ms", "-50ms"]);
});
