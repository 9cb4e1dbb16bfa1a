// The self-check sheet's readings: the progress keys of every stage, the failure keys by code, and the report's
// table (its rows, their texts and which are good), as the settings page loads them and as node requires them.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { loadPage } = require("../../testing/page.js");
const exported = require("./selfcheck.js");
const page = loadPage("settings.html", { through: "pages/settings/selfcheck.js" }).globals;
const { selfcheckProgress, selfcheckErrorKey, selfcheckTable } = page;

const en = (over = {}) =>
  Object.assign(
    { language: "en", metric: "wer", sentences: new Array(10).fill("s"), first_within: 10, first_median: 1.24, first_max: 2.5,
      final_median: 2, final_max: 3.96, lost_first: 0, lost_last: 1, error_rate: 0.062, recognizer: "whisper", pass: true },
    over
  );
const rowsOf = (block) => block.rows.map((r) => [r.label.replace("settings.selfcheck.table.", ""), r.value, r.good]);

test("the settings page loads the readings before its main script, and node gets the same three", () => {
  assert.deepEqual(Object.keys(exported).sort(), ["selfcheckErrorKey", "selfcheckProgress", "selfcheckTable"]);
  assert.deepEqual(exported.selfcheckProgress({ stage: "kit" }), { key: "settings.selfcheck.progress.kit", vars: {} });
  const page = require("../../testing/page-scripts.js").pageScripts("settings.html").map((s) => s.key);
  assert.ok(page.indexOf("pages/settings/selfcheck.js") < page.indexOf("pages/settings/settings.js"));
});

test("each stage's progress key and variables", () => {
  const cases = [
    [undefined, "idle", {}],
    [{}, "idle", {}],
    [{ stage: "kit" }, "kit", {}],
    [{ stage: "loading" }, "loading_en", {}],
    [{ stage: "loading", language: "ko" }, "loading_ko", {}],
    [{ stage: "loading", language: "ja" }, "loading_en", {}],
    [{ stage: "meeting", language: "ko", done: 3, total: 20 }, "meeting_ko", { done: 3, total: 20 }],
    [{ stage: "meeting" }, "meeting_en", { done: 0, total: 0 }],
    [{ stage: "memory", left: 42 }, "memory", { seconds: 42 }],
    [{ stage: "memory" }, "memory", { seconds: 0 }],
    [{ stage: "sending" }, "sending", {}],
    [{ stage: "done" }, "done", {}],
    [{ stage: "failed", error: "no-kit" }, "failed", {}],
    [{ stage: "dancing" }, "idle", {}],
  ];
  for (const [form, word, vars] of cases) {
    assert.deepEqual(selfcheckProgress(form), { key: "settings.selfcheck.progress." + word, vars }, JSON.stringify(form));
  }
});

test("a failure's key is its code's, any other code is other", () => {
  const cases = [
    ["not-offered", "not-offered"],
    ["no-kit: receiver unreachable", "no-kit"],
    ["running", "running"],
    ["meeting:busy", "meeting"],
    ["weird", "other"],
    ["", "other"],
    [undefined, "other"],
    ["<b>no-kit</b>", "other"],
  ];
  for (const [error, code] of cases) assert.equal(selfcheckErrorKey(error), "settings.selfcheck.errors." + code, String(error));
});

test("a language block's rows, texts and verdicts", () => {
  const [block] = selfcheckTable({ languages: [en()], memory: {}, heat: {} });
  assert.equal(block.title, "settings.selfcheck.language.en");
  assert.equal(block.pass, true);
  assert.deepEqual(rowsOf(block), [
    ["first", "1.2 s / 2.5 s (10/10)", true],
    ["final", "2.0 s / 4.0 s", null],
    ["lost_first", "0", true],
    ["lost_last", "1", null],
    ["wer", "6.2%", true],
    ["recognizer", "whisper", null],
  ]);
});

test("what turns a language row bad, and the rows shown only when set", () => {
  const cases = [
    ["one sentence late", en({ first_within: 9 }), "first", ["1.2 s / 2.5 s (9/10)", false]],
    ["no sentences", en({ sentences: [], first_within: 0 }), "first", ["1.2 s / 2.5 s (0/0)", false]],
    ["times missing", en({ first_median: "1.2", first_max: null }), "first", ["– / – (10/10)", true]],
    ["lost at the start", en({ lost_first: 2 }), "lost_first", ["2", false]],
    ["error rate at the limit", en({ error_rate: 0.15 }), "wer", ["15.0%", true]],
    ["error rate past it", en({ error_rate: 0.151 }), "wer", ["15.1%", false]],
    ["characters counted", en({ metric: "cer", error_rate: 0.2 }), "cer", ["20.0%", false]],
    ["no recognizer", en({ recognizer: "" }), "recognizer", ["–", null]],
    ["falling behind", en({ falling_behind: true }), "falling_behind", ["!", false]],
  ];
  for (const [what, entry, label, want] of cases) {
    const row = rowsOf(selfcheckTable({ languages: [entry] })[0]).find((r) => r[0] === label);
    assert.deepEqual(row && row.slice(1), want, what);
  }
  const failed = rowsOf(selfcheckTable({ languages: [en({ failed: "<img src=x onerror=alert(1)>", pass: false })] })[0]);
  assert.deepEqual(failed[0], ["failed", "<img src=x onerror=alert(1)>", false], "the failure first, its text as given");
  assert.equal(failed[1][2], false, "a failed language's first words are never good");
  const ko = selfcheckTable({ languages: [en({ language: "ko", pass: "yes" })] })[0];
  assert.equal(ko.title, "settings.selfcheck.language.ko");
  assert.equal(ko.pass, false, "only true passes");
});

test("the device block: memory, growth and heat", () => {
  const device = (report) => {
    const blocks = selfcheckTable(report);
    return blocks[blocks.length - 1];
  };
  const good = device({ languages: [en()], memory: { start_mb: 410.4, end_mb: 455.6, max_mb: 470.5, mb_per_min: 0.5 }, heat: { max: "fair" } });
  assert.equal(good.title, "settings.selfcheck.table.device");
  assert.deepEqual(rowsOf(good), [
    ["memory", "410 MB → 456 MB (max 471 MB)", null],
    ["growth", "0.50 MB/min", true],
    ["heat", "fair", true],
  ]);
  assert.equal(good.pass, true);
  const cases = [
    ["critical heat", { memory: { mb_per_min: 0.5 }, heat: { max: "critical" } }, false],
    ["fast growth", { memory: { mb_per_min: 1 } }, false],
    ["no growth measured", { memory: {} }, false],
    ["no heat reading", { memory: { mb_per_min: 0.2 } }, true],
  ];
  for (const [what, report, pass] of cases) assert.equal(device(report).pass, pass, what);
  assert.deepEqual(rowsOf(device({}))[0], ["memory", "– → – (max –)", null]);
  assert.deepEqual(rowsOf(device({}))[2], ["heat", "nominal", true]);
});

test("no report gives no blocks; a report without languages gives the device's alone", () => {
  for (const none of [undefined, null, "report"]) assert.deepEqual(selfcheckTable(none), []);
  assert.equal(selfcheckTable({ languages: "en" }).length, 1);
  assert.equal(selfcheckTable({ languages: [null, en()] }).length, 2);
});
