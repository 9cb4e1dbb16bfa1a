// Getting ready: the step's line in the real English pack, the bar's fills, what starts a run and what a state
// clears, the warm-up's steps and its title (without ellipses in every pack), its markup, the status line's rows
// through a start, and the page's side mounted in jsdom: the warm-up standing still once listening, and a card
// that takes it away mid-load putting the step's line back.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const fs = require("node:fs");
const path = require("node:path");
const { JSDOM } = require("jsdom");
const { loadPage } = require("../testing/page.js");
const loaded = loadPage("index.html", { through: "captions/getting-ready.js" });
const g = loaded.globals;
const { lookup } = loaded.globals;
const { esc } = loaded.globals;

const I18N_DIR = path.join(__dirname, "..", "i18n");
const PACKS = Object.fromEntries(
  JSON.parse(fs.readFileSync(path.join(I18N_DIR, "index.json"), "utf8")).map(({ code }) => [
    code,
    JSON.parse(fs.readFileSync(path.join(I18N_DIR, code + ".json"), "utf8")),
  ])
);
// translator: the pack's text (English filling gaps) with its values filled.
const translator = (code) => (key, vars) => {
  const text = lookup(PACKS[code], key) ?? lookup(PACKS.en, key);
  if (typeof text !== "string") return key;
  return text.replace(/\{(\w+)\}/g, (whole, name) => (vars && vars[name] !== undefined ? String(vars[name]) : whole));
};
const en = translator("en");

test("readyLine in English, and the fills", () => {
  const cases = [
    ["", "Getting ready…", 0.12],
    ["translation model", "Getting ready… · translation model", 0.4],
    ["speech recognition", "Getting ready… · speech recognition", 0.72],
    ["recognition model", "Getting ready… · speech recognition", 0.72],
    [undefined, "Getting ready…", 0.12],
  ];
  for (const [what, text, to] of cases) assert.deepEqual(g.readyLine(what, en, "Korean"), { text, to }, String(what));
  const fills = ["", "translation model", "speech recognition"].map((what) => g.READY_STEPS[what].fill);
  for (let i = 1; i < fills.length; i++) assert.ok(fills[i] > fills[i - 1]);
  assert.ok(fills.at(-1) < 1, "full only once listening");
  assert.equal(g.readyFill(0.72, 0.4), 0.72);
  assert.equal(g.readyFill(undefined, 0.4), 0.4);
  assert.equal(g.readyFill("0.5", "x"), 0.5);
});

test("startsRun and clearsRunInfo", () => {
  assert.deepEqual(["speech recognition", "recognition model", "", "translation model"].map(g.startsRun), [true, true, true, false]);
  const cases = [
    [{ state: "stopped" }, true],
    [{ state: "loading", what: "translation model" }, true],
    [{ state: "loading", what: "speech recognition" }, true],
    [{ state: "listening" }, false],
    [{ state: "failed" }, false],
    [null, false],
  ];
  for (const [event, want] of cases) assert.equal(g.clearsRunInfo(event), want, JSON.stringify(event));
});

test("warmSteps", () => {
  const line = (steps) => steps.map((step) => step.id + " " + step.mark).join(", ");
  const cases = [
    [[], {}, "mic current, translation waiting, recognition waiting, captions waiting"],
    [["translation model"], {}, "mic done, translation current, recognition waiting, captions waiting"],
    [["translation model", "speech recognition"], {}, "mic done, translation done, recognition current, captions waiting"],
    [["translation model", "speech recognition"], { listening: true }, "mic done, translation done, recognition done, captions current"],
    [["recognition model", "translation model"], {}, "mic done, recognition done, translation current, captions waiting"],
    [["speech recognition"], { translates: false }, "mic done, recognition current, captions waiting"],
    [["translation model"], { input: "sound" }, "sound done, translation current, recognition waiting, captions waiting"],
    [["", "translation model", "translation model"], {}, "mic done, translation current, recognition waiting, captions waiting"],
    [[], { listening: true }, "mic done, translation done, recognition done, captions current"],
    ["junk", {}, "mic current, translation waiting, recognition waiting, captions waiting"],
  ];
  for (const [reported, options, want] of cases) assert.equal(line(g.warmSteps(reported, options)), want, JSON.stringify([reported, options]));
});

test("warmTitle has no ellipsis in any pack", () => {
  assert.equal(g.warmTitle("translation model", en, "Korean"), "Loading the translation model");
  assert.equal(g.warmTitle("speech recognition", en, "Korean"), "Loading speech recognition");
  assert.equal(g.warmTitle("", en, "Korean"), "Getting ready");
  assert.equal(g.warmTitle("translation model", en, "Korean", true), "Captions appear when someone speaks");
  assert.equal(g.warmTitle("", (key) => (key === "captions.ready.title" ? "Getting ready..." : key), ""), "Getting ready");
  for (const code of Object.keys(PACKS)) {
    const tr = translator(code);
    for (const what of ["", "translation model", "speech recognition", "recognition model", "something new"]) {
      const title = g.warmTitle(what, tr, "Korean");
      assert.ok(title && !/(…|\.\.\.)\s*($| · )/.test(title), `${code} ${what}: ${title}`);
    }
    assert.equal(g.warmTitle("translation model", tr, "").includes("…"), false, code);
  }
});

test("the warm-up's markup: three skeletons, the shimmering title, the current step spinning", () => {
  const model = { title: '<img src=x onerror="alert(1)">', steps: g.warmSteps(["translation model"]), listening: false };
  const doc = new JSDOM("<div>" + g.warmupHtml(model, en, esc) + "</div>").window.document;
  const skeletons = doc.querySelectorAll(".w-skels[aria-hidden=true] .w-skel");
  assert.equal(skeletons.length, 3);
  for (const skeleton of skeletons) {
    assert.equal(skeleton.querySelectorAll(".w-av.m-skel").length, 1);
    assert.equal(skeleton.querySelectorAll(".w-name.m-skel").length, 1);
    assert.equal(skeleton.querySelectorAll(".w-bub.m-skel").length, 1);
  }
  assert.deepEqual([...doc.querySelectorAll(".w-bub")].map((b) => b.style.width + " " + b.style.height), ["52% 40px", "68% 48px", "60% 58px"]);
  assert.equal(doc.querySelectorAll("img").length, 0);
  assert.equal(doc.querySelector(".w-title span").textContent, model.title);
  assert.ok(doc.querySelector(".w-title span").classList.contains("m-sweep"));
  const steps = [...doc.querySelectorAll("ol.w-steps > li.w-step")];
  assert.deepEqual(steps.map((li) => li.className), ["w-step done", "w-step current", "w-step waiting", "w-step waiting"]);
  assert.deepEqual(steps.map((li) => li.getAttribute("aria-current")), [null, "step", null, null]);
  assert.ok(steps[0].querySelector(".w-mark svg path"), "a check for done");
  assert.ok(steps[1].querySelector(".w-mark .m-spin"), "a spinning ring for the current step");
  assert.equal(steps[2].querySelector(".w-mark").children.length, 0, "an empty mark while waiting");
  assert.equal(steps[1].querySelector(".w-label").textContent, "Translation");
  assert.equal(steps[1].querySelector(".w-state").textContent, en("captions.ready.marks.current"));
  const still = new JSDOM("<div>" + g.warmupHtml({ title: "Captions appear", steps: [], listening: true }, en, esc) + "</div>").window.document;
  assert.equal(still.querySelector(".w-title span").classList.contains("m-sweep"), false);
});

test("showWarmup redraws only the title and the steps; hideWarmup tells once that it showed", () => {
  const doc = new JSDOM('<div class="captext"><div class="prev"></div><div id="warmup" hidden></div></div>').window.document;
  const el = doc.getElementById("warmup");
  g.showWarmup(el, { title: "Getting ready", steps: g.warmSteps([]) }, en, esc);
  assert.equal(el.hidden, false);
  assert.ok(el.parentElement.classList.contains("warming"), "the earlier lines give way");
  const skeletons = el.querySelector(".w-skels");
  g.showWarmup(el, { title: "Loading the translation model", steps: g.warmSteps(["translation model"]) }, en, esc);
  assert.equal(el.querySelector(".w-skels"), skeletons, "the skeletons' band does not restart");
  assert.equal(el.querySelector(".w-title").textContent, "Loading the translation model");
  assert.equal(el.querySelector("[aria-current=step] .w-label").textContent, "Translation");
  g.showWarmup(el, { title: "Captions appear", steps: g.warmSteps(["translation model"], { listening: true }), listening: true }, en, esc);
  assert.ok(el.classList.contains("heard"));
  assert.equal(g.hideWarmup(el), true);
  assert.equal(g.hideWarmup(el), false);
  assert.equal(el.children.length, 0);
  assert.equal(el.classList.contains("heard"), false);
  assert.equal(el.parentElement.classList.contains("warming"), false);
  assert.equal(g.hideWarmup(null), false);
  g.showWarmup(null, {}, en, esc);
});

test("the bar fills by the steps, never back within a run, and empties when hidden", () => {
  const doc = new JSDOM('<div id="ready-bar" hidden><i></i></div>').window.document;
  const bar = doc.getElementById("ready-bar");
  const width = () => bar.firstElementChild.style.width;
  g.showReady(bar, 0.12);
  assert.deepEqual([bar.hidden, width()], [false, "12%"]);
  g.showReady(bar, 0.72);
  g.showReady(bar, 0.4);
  assert.deepEqual([width(), bar.dataset.fill], ["72%", "0.72"]);
  g.hideReady(bar);
  assert.deepEqual([bar.hidden, width(), bar.dataset.fill], [true, "0%", "0"]);
  g.showReady(bar, 0.4);
  assert.equal(width(), "40%", "a new run starts from nothing");
  g.showReady(null, 0.4);
  g.hideReady(null);
});

test("readyLanguage names a language or keeps its code", () => {
  assert.equal(g.readyLanguage("ko", "en"), "Korean");
  assert.equal(g.readyLanguage("ko", "ko"), "한국어");
  assert.equal(g.readyLanguage("!!", "en"), "!!");
  assert.equal(g.readyLanguage("ko", "not a tag!"), "ko");
  assert.equal(g.readyLanguage(undefined, "en"), "");
});

test("the status line's rows through a start", () => {
  const loading = (what) => ({ kind: "state", state: "loading", what });
  const sequence = [loading(""), loading("recognition model"), { kind: "mine" }, loading("translation model"), { kind: "mine" }, { kind: "state", state: "listening" }];
  let run = null;
  const rows = [];
  const warmups = [];
  for (const event of sequence) {
    const r = g.readyRow(run, event);
    run = r.run;
    rows.push(r.row);
    warmups.push(r.warmup);
  }
  assert.deepEqual(rows, ["status", "status", "live", "live", "live", "live"]);
  assert.deepEqual(warmups, [true, true, false, false, false, false]);
  assert.deepEqual(run, { loading: false, mine: false });
  assert.equal(g.readyRow(null, loading("")).row, "status");
  assert.equal(g.readyRow(undefined, loading(""), { seen: true }).row, "step");
  assert.equal(g.readyRow(undefined, loading(""), { seen: true }).warmup, false);
  const own = g.readyRow({ loading: false, mine: false }, { kind: "mine" });
  assert.deepEqual(own, { run: { loading: false, mine: false }, row: null, warmup: false });
  const stopped = g.readyRow({ loading: true, mine: true }, { kind: "state", state: "stopped" });
  assert.deepEqual(stopped, { run: { loading: false, mine: false }, row: null, warmup: false });
  assert.equal(g.readyRow(stopped.run, loading("")).row, "status", "a new loading after a stop");
  assert.equal(g.readyRow(stopped.run, { kind: "state", state: "paused" }).row, null);
  assert.equal(g.readyRow(stopped.run, "junk").row, null);
});

// mounted: the page's side over a status line, a bar and a caption area, with recorded hooks.
function mounted(options = {}) {
  const dom = new JSDOM(
    '<!doctype html><span id="state"></span><div id="ready-bar" hidden><i></i></div><section class="body captext"><div class="prev"></div><div id="warmup" hidden></div></section>'
  );
  const doc = dom.window.document;
  const got = { listening: 0, pending: 0, save: [], ask: [] };
  const state = { seen: false };
  const ready = g.mountGettingReady(
    { bar: doc.getElementById("ready-bar"), warmup: doc.getElementById("warmup"), state: doc.getElementById("state") },
    {
      t: en,
      escape: esc,
      uiLanguage: () => "en",
      target: () => "ko",
      seen: () => state.seen,
      translates: () => options.translates !== false,
      input: () => options.input || "mic",
      showListening: () => {
        got.listening++;
        doc.getElementById("state").textContent = "Listening";
      },
      clearPending: () => got.pending++,
      saveWaits: (on) => got.save.push(on),
      askWaits: (on) => got.ask.push(on),
    }
  );
  const $ = (id) => doc.getElementById(id);
  const steps = () => [...$("warmup").querySelectorAll(".w-step")].map((li) => li.className.replace("w-step ", "")).join(" ");
  return { doc, ready, got, state, $, steps, text: () => $("state").textContent };
}

test("a page that forgets a hook the rules need is refused at mount; null says it has no such part", () => {
  const parts = { bar: null, warmup: null, state: null };
  const hooks = { t: en, escape: esc, uiLanguage: () => "en", target: () => "ko", seen: () => false, translates: () => true, input: () => "mic", showListening: () => {} };
  assert.throws(() => g.mountGettingReady(parts, hooks), /mountGettingReady: the page gives no clearPending, saveWaits, askWaits/);
  const ready = g.mountGettingReady(parts, { ...hooks, clearPending: () => {}, saveWaits: null, askWaits: null });
  assert.equal(ready.gettingReady("").warmup, true);
});

test("a start: getting ready, loading steps, listening still, the first words", () => {
  const m = mounted();
  m.ready.gettingReady("");
  assert.equal(m.text(), "Getting ready");
  assert.equal(m.$("warmup").hidden, false);
  assert.equal(m.$("warmup").querySelector(".w-title").textContent, "Getting ready");
  assert.equal(m.$("ready-bar").firstElementChild.style.width, "12%");
  m.ready.gettingReady("translation model");
  assert.equal(m.$("warmup").querySelector(".w-title").textContent, "Loading the translation model");
  assert.equal(m.steps(), "done current waiting waiting");
  m.ready.gettingReady("speech recognition");
  assert.equal(m.steps(), "done done current waiting");
  assert.deepEqual(m.got.save, [true, true, true]);
  m.ready.readyGone(true);
  assert.equal(m.$("ready-bar").hidden, true);
  assert.equal(m.$("warmup").hidden, false, "the warm-up stays, still, until the first words");
  assert.ok(m.$("warmup").classList.contains("heard"));
  assert.equal(m.$("warmup").querySelector(".w-title").textContent, "Captions appear when someone speaks");
  assert.equal(m.steps(), "done done done current");
  assert.equal(m.got.save.at(-1), false, "the save state comes back");
  assert.deepEqual(m.got.ask, [true, true, true], "asking still waits for the captions");
  assert.equal(m.ready.warmGone(), true);
  assert.equal(m.$("warmup").hidden, true);
  assert.equal(m.got.ask.at(-1), false);
  assert.equal(m.ready.warmGone(), false);
});

test("a card mid-load puts the step's line back; the user's own words do not", () => {
  const m = mounted();
  m.ready.gettingReady("recognition model");
  assert.equal(m.text(), "Getting ready");
  assert.equal(m.ready.warmGone(), true);
  assert.equal(m.text(), "Getting ready… · speech recognition");
  const own = mounted();
  own.ready.gettingReady("");
  own.ready.mineShown();
  assert.equal(own.text(), "Listening");
  own.ready.warmGone();
  assert.equal(own.text(), "Listening", "the user's own words keep the listening state");
  own.ready.gettingReady("translation model");
  assert.equal(own.$("warmup").hidden, true, "once captions show, no warm-up comes back");
  assert.equal(own.$("ready-bar").firstElementChild.style.width, "40%", "the bar still fills");
});

test("a stop hides everything and the next start reports its own steps", () => {
  const m = mounted({ input: "sound", translates: false });
  m.ready.gettingReady("speech recognition");
  assert.equal(m.steps(), "done current waiting");
  assert.equal(m.$("warmup").querySelector(".w-label").textContent, "Computer sound");
  m.ready.readyGone(false);
  assert.equal(m.$("warmup").hidden, true);
  assert.equal(m.got.ask.at(-1), false);
  m.ready.gettingReady("");
  assert.equal(m.steps(), "current waiting waiting");
  m.state.seen = true;
  m.ready.readyGone(true);
  assert.equal(m.$("warmup").hidden, true, "lines already shown: no still warm-up");
});
