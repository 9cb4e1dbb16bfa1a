// The set-up window's first-run screens: the rules as functions (boot retries on a manual clock, the language
// list and its patches, the mode's settings, the field patch, the consent box), and the page in jsdom over a fake
// bridge with the real language packs (where it opens, the system languages' starts, the use and field screens,
// the notice, Start and the download card).
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { loadPage, fakeBridge, assetFetch, flush } = require("../../testing/page.js");
const { report, part } = require("./testing/setup_report.js");
const loaded = loadPage("setup.html", { through: "pages/setup/first-run.js" });
const fr = loaded.globals;
const { autoHeard } = fr;

const FIVE = ["ko", "en", "es", "zh", "ja"];
const ALL_PAIRS = [];
for (const source of FIVE) for (const target of FIVE) if (source !== target) ALL_PAIRS.push({ id: source + "-" + target, source, target });

// manualTimers: setTimeout on a clock that moves only by tick(ms).
function manualTimers() {
  let now = 0;
  let seq = 0;
  const due = new Map();
  return {
    setTimeout(fn, ms) {
      seq += 1;
      due.set(seq, { at: now + ms, fn });
      return seq;
    },
    clearTimeout(id) {
      due.delete(id);
    },
    async tick(ms) {
      const end = now + ms;
      for (;;) {
        await flush();
        const next = [...due.entries()].sort((a, b) => a[1].at - b[1].at)[0];
        if (!next || next[1].at > end) break;
        due.delete(next[0]);
        now = next[1].at;
        next[1].fn();
      }
      now = end;
      await flush();
    },
    get now() {
      return now;
    },
  };
}

test("bootCall: a call failing twice and answering the third time is used, 500 ms apart", async () => {
  const timers = manualTimers();
  let calls = 0;
  const answer = fr.bootCall(() => (++calls < 3 ? Promise.reject("busy") : Promise.resolve({ ok: 1 })), "get_settings", { timers });
  await timers.tick(999);
  assert.equal(calls, 2);
  await timers.tick(1);
  assert.equal(calls, 3);
  assert.deepEqual(await answer, { ok: 1 });
});

test("bootCall: one that never answers gives up after 8 attempts of 5 s, and a late answer is ignored", async () => {
  const timers = manualTimers();
  const pending = [];
  let outcome = null;
  fr.bootCall(() => new Promise((resolve) => pending.push(resolve)), "models", { timers }).then(
    (v) => (outcome = { v }),
    (e) => (outcome = { e })
  );
  await timers.tick(5000);
  assert.equal(pending.length, 1, "no second attempt before the first has had its 5 s");
  pending[0]("late");
  await timers.tick(500);
  assert.equal(outcome, null, "the late answer of a given-up attempt is not used");
  assert.equal(pending.length, 2);
  await timers.tick(7 * 5500);
  assert.equal(pending.length, 8);
  assert.deepEqual(outcome, { e: "models did not answer" });
});

test("bootCall: glossary_packs at most 3 times", async () => {
  const timers = manualTimers();
  let calls = 0;
  const answer = fr.bootCall(() => (calls++, Promise.reject("Command glossary_packs not found")), "glossary_packs", { tries: 3, timers });
  const outcome = answer.then(() => null, (e) => e);
  await timers.tick(10000);
  assert.equal(calls, 3);
  assert.equal(await outcome, "Command glossary_packs not found");
});

test("the language list: the five in their order, others after them as the pairs give; an empty list is en-ko", () => {
  assert.deepEqual(fr.offeredLanguages(fr.offeredPairs({ meeting_pairs: ALL_PAIRS })), FIVE);
  const odd = [{ id: "en-fr", source: "en", target: "fr" }, { id: "en-ja", source: "en", target: "ja" }, { id: "ko-de", source: "ko", target: "de" }, { id: "ja-en", source: "ja", target: "en" }];
  assert.deepEqual(fr.offeredLanguages(odd), ["en", "ja", "fr", "de"]);
  for (const caps of [{}, { meeting_pairs: [] }, { meeting_pairs: [null, { id: 3 }, "en-ko"] }, null]) {
    assert.deepEqual(fr.offeredPairs(caps), [{ id: "en-ko", source: "en", target: "ko" }]);
  }
});

test("choosing each language from ko-en saves a pair into it, Auto, and the UI language", () => {
  const packs = ["en", "ko", "ja", "zh", "es"];
  const settings = { meeting_pair: "ko-en" };
  const expected = { ko: "en-ko", en: "ko-en", es: "ko-es", zh: "ko-zh", ja: "ko-ja" };
  for (const code of FIVE) {
    assert.deepEqual(fr.languagePatch(settings, ALL_PAIRS, code, packs), { meeting_pair: expected[code], other_language: "auto", ui_language: code }, code);
  }
  // No pair from the current source: the best-placed source in the list order; no pack: no UI language.
  const pairs = [{ id: "ja-fr", source: "ja", target: "fr" }, { id: "es-fr", source: "es", target: "fr" }, { id: "ko-en", source: "ko", target: "en" }];
  assert.deepEqual(fr.languagePatch(settings, pairs, "fr", packs), { meeting_pair: "es-fr", other_language: "auto" });
  // No pair into the language: the current pair stays.
  assert.deepEqual(fr.languagePatch(settings, pairs, "xx", packs), { meeting_pair: "ko-en", other_language: "auto" });
});

test("names: the own name, the UI name beside it unless they read the same, the Auto line's alternatives", () => {
  assert.equal(fr.ownName("ja", "en"), "日本語");
  assert.equal(fr.ownName("fr", "en"), "French");
  assert.equal(fr.sameName("English", "english"), true);
  assert.equal(fr.sameName("日本語", "Japanese"), false);
  assert.equal(fr.languageName("qqq-???", "en"), "qqq-???");
  assert.deepEqual(fr.heardInto("ko", ALL_PAIRS, autoHeard("ko")), ["en", "es", "zh", "ja"]);
  assert.deepEqual(fr.heardInto("en", [{ id: "ko-en", source: "ko", target: "en" }], autoHeard("en")), ["ko", "es", "zh", "ja"]);
  assert.equal(fr.alternatives(["English", "Spanish", "Chinese"], "en"), "English, Spanish, or Chinese");
});

test("the mode's settings: profile, mode, the source, and the device emptied only when the source changes", () => {
  assert.deepEqual(fr.modeSettings("in_person", { source: "system", device: "Speakers" }), { profile: "meeting", mode: "room", source: "mic", device: "" });
  assert.deepEqual(fr.modeSettings("in_person", { source: "mic", device: "USB mic" }), { profile: "meeting", mode: "room", source: "mic" });
  assert.deepEqual(fr.modeSettings("online", {}), { profile: "meeting", mode: "online", source: "system", device: "" });
  assert.deepEqual(fr.modeSettings("watching", { source: "system" }), { profile: "viewing", source: "system" });
  assert.deepEqual(fr.modeSettings("talk", { source: "system" }), { profile: "talk", source: "mic", device: "" });
});

const FIELD_PACKS = [
  { id: "business", title: "Business", field: false },
  { id: "it", title: "Software and IT (development, cloud)", field: true },
  { id: "semiconductor", title: "Semiconductors (fab, process); use with manufacturing", field: true },
  { id: "finance", title: "Finance and accounting (P&L)", titles: { ko: "금융 · 회계" }, field: true },
  { id: "broken", field: true, error: "unreadable", file: "broken.txt" },
];

test("the field chips: field packs only, named by the title cut short, the full title kept", () => {
  const fields = fr.offeredFields(FIELD_PACKS, "en");
  assert.deepEqual(fields.map((f) => f.chip), ["Software and IT", "Semiconductors", "Finance and accounting"]);
  assert.equal(fields[2].title, "Finance and accounting (P&L)");
  assert.deepEqual(fr.offeredFields(FIELD_PACKS, "ko").map((f) => f.chip)[2], "금융");
  assert.deepEqual(fr.offeredFields([{ id: "x", field: true }], "en"), [{ id: "x", title: "x", chip: "x" }]);
  assert.deepEqual(fr.offeredFields(null, "en"), []);
});

test("the field patch: saved packs kept, picked fields after them in offered order; nothing picked saves nothing", () => {
  const fields = fr.offeredFields(FIELD_PACKS, "en");
  const saved = { term_packs: ["business", "idioms", "ko-slang"] };
  assert.deepEqual(fr.fieldPatch(saved, fields, new Set(["finance", "it"])), { term_packs: ["business", "idioms", "ko-slang", "it", "finance"] });
  assert.equal(fr.fieldPatch(saved, fields, new Set()), null);
  const picked = { term_packs: ["business", "it", "mine", "finance"] };
  assert.deepEqual(fr.fieldPatch(picked, fields, new Set(["finance"])), { term_packs: ["business", "mine", "finance"] });
  assert.equal(fr.fieldPatch(picked, fields, new Set(["it", "finance"])), null);
});

test("consent: notice 3 under 4 comes up unticked with the age kept; 4 ticked; later settings never untick", () => {
  const beta = { build: false, version: 1 };
  assert.deepEqual(fr.consentFrom({ notice_accepted: 3, adult_confirmed: true }, 4, beta), { notice: false, adult: true, beta: true });
  assert.deepEqual(fr.consentFrom({ notice_accepted: 4, adult_confirmed: true }, 4, beta), { notice: true, adult: true, beta: true });
  assert.deepEqual(fr.consentFrom({ notice_accepted: "9", adult_confirmed: "yes" }, 4, beta), { notice: false, adult: false, beta: true });
  assert.deepEqual(fr.consentFrom({}, 4, { build: true, version: 2 }).beta, false);
  assert.deepEqual(fr.consentFollow({ notice: true, adult: true, beta: true }, {}, 4, beta), { notice: true, adult: true, beta: true });
  assert.deepEqual(fr.consentFollow({ notice: false, adult: false, beta: true }, { notice_accepted: 4, adult_confirmed: true }, 4, beta), { notice: true, adult: true, beta: true });
});

test("the notice patch: speakers turned on from notice 2, left alone from notice 3; the beta terms in a beta build", () => {
  const beta = { build: false, version: 1 };
  assert.deepEqual(fr.noticePatch({ notice_accepted: 2, speakers: false }, 4, beta), { notice_accepted: 4, adult_confirmed: true, speakers: true });
  assert.deepEqual(fr.noticePatch({ notice_accepted: 3, speakers: false }, 4, beta), { notice_accepted: 4, adult_confirmed: true });
  assert.deepEqual(fr.noticePatch({}, 4, beta), { notice_accepted: 4, adult_confirmed: true });
  assert.deepEqual(fr.noticePatch({}, 4, { build: true, version: 2 }), { notice_accepted: 4, adult_confirmed: true, beta_terms_accepted: 2 });
});

// The page in jsdom: setup.html as it loads, the real packs, a fake bridge and a fake download side in place of
// the page's own.

function fakeDownloads({ report = null, ready = false, korean = false } = {}) {
  const d = {
    calls: [],
    state: { report, ready, korean, running: false },
    begin: (...a) => d.calls.push(["begin", a[1]]),
    look: () => (d.calls.push(["look"]), d.state.report instanceof Error ? Promise.reject(d.state.report.message) : Promise.resolve()),
    report: () => (d.state.report instanceof Error ? null : d.state.report),
    ready: () => d.state.ready,
    koreanMissing: () => d.state.korean,
    modeChanged: (mode) => d.calls.push(["mode", mode]),
    settingsChanged() {},
    redraw() {},
    autoStart: () => d.calls.push(["auto"]),
    openSheet: () => d.calls.push(["sheet"]),
    running: () => d.state.running,
    startForWait: () => (d.calls.push(["start"]), (d.state.running = true)),
    showCard: (on) => d.calls.push(["card", on]),
    onChange: (fn) => (d.changed = fn),
    did: (name) => d.calls.filter((c) => c[0] === name),
  };
  return d;
}

// setupIn: the first-run screens over a fake core. The core chooses the UI pack: here the setting when it names
// one of the five, else `uiPack` (what the system's languages give on the real core).
async function setupIn({ caps = {}, settings = {}, answers = {}, languages = ["en-US"], uiPack = "en", downloads = fakeDownloads(), packs = [], hold = {}, legal, opener } = {}) {
  const saved = [];
  let store = Object.assign({}, settings);
  const bridge = fakeBridge(
    Object.assign(
      {
        get_settings: () =>
          Object.assign(
            { meeting_pairs: ALL_PAIRS, notice_version: 4, beta_build: false, settings: store, ui_pack: FIVE.includes(store.ui_language) ? store.ui_language : uiPack },
            caps
          ),
        glossary_packs: packs,
        setup_first_language: false,
        setup_wants_models: false,
        finish_setup: null,
        save_settings: (args) =>
          Promise.resolve(hold.until).then(() => {
            saved.push(JSON.parse(JSON.stringify(args.patch))); // out of the page's realm
            store = Object.assign({}, store, args.patch);
            return { settings: store };
          }),
      },
      answers
    )
  );
  // The page's own start is the test's: a root that is not the set-up page's.
  const run = loadPage("setup.html", {
    bridge,
    root: ' data-page="setup-test"',
    prepare: (w) => {
      w.fetch = assetFetch;
      Object.defineProperty(w.navigator, "languages", { get: () => languages });
    },
  });
  const timers = manualTimers();
  const firstRunPage = run.global("firstRunPage");
  const booted = firstRunPage({ invoke: bridge.invoke, listen: bridge.listen, downloads, timers, legal, opener });
  await timers.tick(60000);
  await booted;
  await flush();
  const doc = run.document;
  const screen = () => doc.getElementById("fr-screen").dataset.page;
  const click = async (id) => {
    doc.getElementById(id).click();
    await timers.tick(10);
  };
  return { run, doc, bridge, downloads, saved, screen, click, timers, store: () => store };
}

test("where it opens: a fresh install, unreadable settings, no or an unconfigured report on the language screen", async () => {
  for (const [name, options] of [
    ["fresh", {}],
    ["unconfigured", { downloads: fakeDownloads({ report: { configured: false } }) }],
    ["models failing", { downloads: fakeDownloads({ report: new Error("models broke") }) }],
    ["unreadable", { caps: { error: "expected value at line 1" }, downloads: fakeDownloads({ report: { configured: true } }) }],
  ]) {
    const s = await setupIn(options);
    assert.equal(s.screen(), "language", name);
    assert.equal(s.doc.getElementById("fr-back").hidden, true, name);
  }
  const s = await setupIn({ caps: { error: "<img src=x onerror=alert(1)>" } });
  const note = s.doc.querySelector(".fr-note");
  assert.ok(note, "the unreadable-settings note shows");
  assert.match(note.textContent, /config\.json\.bak/);
  assert.equal(note.querySelector(".fr-small").textContent, "<img src=x onerror=alert(1)>", "the error is text, never markup");
  assert.equal(note.querySelector("img"), null);
});

test("where it opens: installed models on the notice screen; missing Korean parts with the sheet", async () => {
  const s = await setupIn({ downloads: fakeDownloads({ report: { configured: true }, ready: true }) });
  assert.equal(s.screen(), "notice");
  assert.deepEqual(s.downloads.did("sheet"), []);
  assert.equal(s.downloads.did("auto").length, 1);
  const k = await setupIn({ downloads: fakeDownloads({ report: { configured: true }, korean: true }) });
  assert.equal(k.screen(), "notice");
  assert.equal(k.downloads.did("sheet").length, 1);
  const w = await setupIn({ answers: { setup_wants_models: true } });
  assert.equal(w.screen(), "language");
  assert.equal(w.downloads.did("sheet").length, 1);
});

test("the six system languages' starts: the UI and the user's language follow the system; fr-FR starts in English", async () => {
  const cases = { "ko-KR": ["ko", "한국어"], "en-US": ["en", "English"], "es-MX": ["es", "Español"], "zh-CN": ["zh", "中文"], "ja-JP": ["ja", "日本語"], "fr-FR": ["en", "English"] };
  for (const [tag, [code, own]] of Object.entries(cases)) {
    const s = await setupIn({ languages: [tag], uiPack: code, answers: { setup_first_language: true } });
    assert.equal(s.doc.documentElement.getAttribute("lang"), code, tag);
    const on = s.doc.querySelector('[data-language][aria-checked="true"]');
    assert.ok(on, tag);
    assert.equal(on.dataset.language, code, tag);
    assert.equal(on.querySelector(".fr-own").textContent, own, tag);
    if (code === "ko") assert.deepEqual(s.saved, [], "ko is already the user's language");
    else if (code === "en") assert.deepEqual(s.saved, [{ meeting_pair: "ko-en", other_language: "auto" }], tag);
    else assert.deepEqual(s.saved, [{ meeting_pair: "en-" + code, other_language: "auto" }], tag);
    assert.equal(s.doc.querySelector(".titlebar .title").textContent, tag === "ko-KR" ? "Tavro 시작하기" : s.run.global("t")("setup.window"));
  }
});

test("a later visit keeps its languages whatever the UI speaks", async () => {
  const s = await setupIn({ languages: ["ja-JP"], settings: { meeting_pair: "en-ko" } });
  assert.deepEqual(s.saved, []);
  assert.equal(s.doc.querySelector('[data-language][aria-checked="true"]').dataset.language, "ko");
});

test("the language rows: own names, the UI name only where it differs, the spoken label, the Auto line", async () => {
  const s = await setupIn({ settings: { meeting_pair: "en-ko" } });
  const rows = [...s.doc.querySelectorAll("[data-language]")];
  assert.deepEqual(rows.map((r) => r.dataset.language), FIVE);
  const en = rows[1];
  assert.equal(en.querySelector(".fr-named"), null, "English on an English screen shows once");
  assert.equal(rows[4].getAttribute("aria-label"), "日本語, Japanese");
  assert.equal(s.doc.querySelector(".fr-auto").textContent, "When others speak English, Spanish, Chinese, or Japanese, you read it in Korean.");
});

test("choosing a language saves it, switches the UI in place and ignores a second choice meanwhile", async () => {
  let release;
  const hold = {};
  const s = await setupIn({ settings: { meeting_pair: "ko-en" }, hold });
  hold.until = new Promise((r) => (release = r));
  s.doc.querySelector('[data-language="ko"]').click();
  await s.timers.tick(10);
  assert.equal(s.doc.documentElement.getAttribute("lang"), "ko", "the new pack shows before the save comes back");
  assert.equal(s.doc.getElementById("fr-next").disabled, true, "Next waits for the save");
  s.doc.querySelector('[data-language="ja"]').click();
  await s.timers.tick(10);
  release();
  await s.timers.tick(10);
  assert.deepEqual(s.saved, [{ meeting_pair: "en-ko", other_language: "auto", ui_language: "ko" }], "one choice at a time");
  assert.equal(s.doc.getElementById("fr-next").disabled, false);
  assert.equal(s.doc.activeElement.dataset.language, "ko", "the focus on the chosen row");
  assert.equal(s.doc.getElementById("fr-title").textContent, "사용 언어");
  assert.equal(s.downloads.did("look").length, 2, "the models looked at again");
});

test("the use screen: four cards in order; leaving with in person saves its settings; a new card tells the download", async () => {
  const s = await setupIn({ settings: { meeting_pair: "en-ko", source: "system", device: "Speakers" } });
  await s.click("fr-next");
  assert.equal(s.screen(), "use");
  assert.equal(s.doc.getElementById("fr-back").hidden, false);
  const cards = [...s.doc.querySelectorAll("[data-mode]")];
  assert.deepEqual(cards.map((c) => c.dataset.mode), ["online", "in_person", "watching", "talk"]);
  assert.deepEqual(cards.map((c) => c.querySelector(".fr-name").textContent), ["Online meeting", "In person", "Watching", "Presenting"]);
  assert.equal(cards[3].querySelector(".fr-line").textContent, "Your audience follows on their phones");
  cards[1].click();
  await s.timers.tick(10);
  assert.deepEqual(s.downloads.did("mode"), [["mode", "in_person"]]);
  assert.equal(s.doc.activeElement.dataset.mode, "in_person");
  await s.click("fr-next");
  assert.deepEqual(s.saved, [{ profile: "meeting", mode: "room", source: "mic", device: "" }]);
  assert.equal(s.screen(), "notice", "no field packs: no field screen");
  assert.equal(s.doc.querySelector(".fr-step").textContent, "3 / 3");
});

test("the field screen: chips with tooltips, Skip while none is picked, the saved list on leaving", async () => {
  const s = await setupIn({ packs: FIELD_PACKS, settings: { meeting_pair: "en-ko", term_packs: ["business", "idioms", "ko-slang"], profile: "meeting", mode: "online", source: "system" } });
  await s.click("fr-next");
  await s.click("fr-next");
  assert.equal(s.screen(), "field");
  assert.equal(s.doc.querySelector(".fr-step").textContent, "3 / 4");
  const chips = [...s.doc.querySelectorAll(".fr-chip")];
  assert.deepEqual(chips.map((c) => c.textContent), ["Software and IT", "Semiconductors", "Finance and accounting"]);
  assert.equal(chips[1].title, "Semiconductors (fab, process); use with manufacturing");
  assert.equal(s.doc.getElementById("fr-next").textContent, "Skip");
  for (const id of ["it", "finance"]) s.doc.querySelector('[data-field="' + id + '"]').click();
  await s.timers.tick(10);
  assert.equal(s.doc.getElementById("fr-next").textContent, "Next");
  await s.click("fr-next");
  assert.deepEqual(s.saved.at(-1), { term_packs: ["business", "idioms", "ko-slang", "it", "finance"] });
  // Back and forth again with nothing changed saves nothing more.
  const count = s.saved.length;
  await s.click("fr-back");
  assert.equal(s.screen(), "field");
  assert.equal(s.doc.querySelector('[data-field="it"]').checked, true);
  await s.click("fr-next");
  assert.equal(s.saved.length, count);
});

test("the notice: Start disabled until ticked; the card while the models come, Back keeps the download; finish when ready", async () => {
  const downloads = fakeDownloads({ report: { configured: true } });
  const s = await setupIn({ downloads, settings: { meeting_pair: "en-ko", notice_accepted: 2, adult_confirmed: true, speakers: false } });
  assert.equal(s.screen(), "notice");
  const next = s.doc.getElementById("fr-next");
  assert.equal(next.textContent, "Start");
  assert.equal(next.disabled, true);
  assert.equal(s.doc.getElementById("fr-agree").checked, false, "notice 2 under 4 is unticked");
  s.doc.getElementById("fr-agree").click();
  await s.timers.tick(10);
  assert.equal(next.disabled, false);
  await s.click("fr-next");
  assert.deepEqual(s.saved.at(-1), { notice_accepted: 4, adult_confirmed: true, speakers: true });
  assert.deepEqual(downloads.did("start"), [["start"]]);
  assert.deepEqual(downloads.did("card").at(-1), ["card", true]);
  assert.equal(next.hidden, true, "Next hidden on the card");
  assert.deepEqual(s.bridge.sent.filter((c) => c[0] === "finish_setup"), []);
  await s.click("fr-back");
  assert.equal(s.screen(), "notice");
  assert.deepEqual(downloads.did("card").at(-1), ["card", false]);
  assert.equal(downloads.state.running, true, "Back never stops the download");
  await s.click("fr-next");
  assert.deepEqual(downloads.did("start"), [["start"]], "a running download is not started again");
  downloads.state.ready = true;
  downloads.changed({ ended: false });
  await s.timers.tick(10);
  assert.equal(s.bridge.sent.filter((c) => c[0] === "finish_setup").length, 1);
});

test("the notice: a failed download ends the wait; a failed finish_setup leaves the notice for another Start", async () => {
  const downloads = fakeDownloads({ report: { configured: true } });
  const s = await setupIn({ downloads, settings: { notice_accepted: 4, adult_confirmed: true }, answers: { finish_setup: new Error("no captions window") } });
  assert.equal(s.doc.getElementById("fr-agree").checked, true, "notice 4 is ticked");
  await s.click("fr-next");
  downloads.changed({ ended: true });
  await s.timers.tick(10);
  assert.equal(s.doc.getElementById("fr-screen").hidden, false);
  downloads.state.ready = true;
  await s.click("fr-next");
  assert.equal(s.bridge.sent.filter((c) => c[0] === "finish_setup").length, 1);
  assert.equal(s.screen(), "notice");
  assert.equal(s.doc.getElementById("fr-next").disabled, false);
});

test("settings events re-tick but never untick; a failed save is a text toast and keeps the settings", async () => {
  const s = await setupIn({
    downloads: fakeDownloads({ report: { configured: true } }),
    settings: { notice_accepted: 3, adult_confirmed: true },
    answers: { save_settings: new Error("<b>disk</b> full") },
  });
  assert.equal(s.doc.getElementById("fr-agree").checked, false);
  s.bridge.fire("settings", { notice_accepted: 4, adult_confirmed: true });
  await s.timers.tick(10);
  assert.equal(s.doc.getElementById("fr-agree").checked, true);
  s.bridge.fire("settings", { notice_accepted: 1 });
  await s.timers.tick(10);
  assert.equal(s.doc.getElementById("fr-agree").checked, true, "never unticked by later settings");
  await s.click("fr-next");
  const shown = s.doc.querySelector(".toast");
  assert.ok(shown);
  assert.equal(shown.textContent, "Couldn't save: <b>disk</b> full");
  assert.equal(shown.querySelector("b"), null);
});

test("the legal sheet: the paths, the sentence to say in English, the documents named as text without addresses", async () => {
  const s = await setupIn({ downloads: fakeDownloads({ report: { configured: true } }) });
  assert.equal(s.doc.querySelector(".fr-legal").textContent, "By using Tavro you agree to the Terms of Service, the Privacy Policy and the End User License Agreement.");
  assert.equal(s.doc.querySelector(".fr-legal [data-legal]"), null);
  await s.click("fr-learn");
  const sheet = s.doc.getElementById("fr-legal-sheet");
  assert.equal(sheet.hidden, false);
  assert.match(s.doc.getElementById("fr-voices").textContent, /on this computer only.*Settings → General → Tell speakers apart\./);
  assert.match(sheet.textContent, /Settings → Notes and privacy → Remind me to tell everyone/);
  assert.equal(sheet.querySelector(".fr-say b").textContent, "everyone");
  await s.click("fr-legal-close");
  assert.equal(sheet.hidden, true);
});

test("the legal line: with the build's addresses set, each document opens through the opener", async () => {
  const opened = [];
  const s = await setupIn({
    downloads: fakeDownloads({ report: { configured: true } }),
    legal: { terms: "https://example.test/terms", privacy: "https://example.test/privacy", eula: "https://example.test/eula" },
    opener: { openUrl: (url) => (opened.push(url), Promise.resolve()) },
  });
  const links = [...s.doc.querySelectorAll(".fr-legal [data-legal]")];
  assert.deepEqual(links.map((l) => l.textContent), ["Terms of Service", "Privacy Policy", "End User License Agreement"]);
  links[1].click();
  await s.timers.tick(10);
  assert.deepEqual(opened, ["https://example.test/privacy"]);
});

test("the setup-models event starts the download and opens the sheet", async () => {
  const s = await setupIn();
  s.bridge.fire("setup-models", null);
  await s.timers.tick(10);
  assert.equal(s.downloads.did("sheet").length, 1);
  assert.equal(s.downloads.did("auto").length, 2);
});

// The whole window: setup.html's scripts in their order, the download job and the first-run screens together.

async function wholeWindow(models) {
  const calls = [];
  let store = { meeting_pair: "en-ko", notice_accepted: 4, adult_confirmed: true };
  const bridge = fakeBridge({
    get_settings: () => ({ meeting_pairs: ALL_PAIRS, notice_version: 4, settings: store }),
    setup_first_language: false,
    setup_wants_models: false,
    models: () => models,
    system_check: { warnings: [] },
    install: () => (calls.push("install"), null),
    finish_setup: () => (calls.push("finish_setup"), null),
    save_settings: (args) => ((store = Object.assign({}, store, args.patch)), { settings: store }),
  });
  const run = loadPage("setup.html", { bridge, root: ' data-page="setup-test"', prepare: (w) => (w.fetch = assetFetch) });
  const w = run.window;
  const boot = w.setupBoot({ invoke: bridge.invoke, listen: bridge.listen, dialog: { open: () => Promise.resolve(null) } });
  const first = w.firstRunPage({ invoke: bridge.invoke, listen: bridge.listen, downloads: w.jobDownloads(w.eval("setupPage"), { wait: () => flush() }) });
  await Promise.all([boot, first]);
  for (let i = 0; i < 20; i++) await flush();
  return { run, doc: run.document, calls, bridge };
}

test("the whole window: installed models open on the notice, and Start finishes the set-up once", async () => {
  const ready = report([part("asr", "recognizer", 10, { ready: true }), part("mt", "translator", 10, { ready: true })], { configured: true });
  const w = await wholeWindow(ready);
  assert.deepEqual(w.run.errors, []);
  assert.equal(w.doc.getElementById("fr-screen").dataset.page, "notice");
  assert.equal(w.doc.getElementById("fr-agree").checked, true);
  assert.equal(w.run.window.eval("setupPage.job.state().ready"), true);
  w.doc.getElementById("fr-next").click();
  for (let i = 0; i < 10; i++) await flush();
  assert.deepEqual(w.calls.filter((c) => c === "finish_setup"), ["finish_setup"]);
  assert.equal(w.doc.getElementById("setup-wait").hidden, true);
});

test("the whole window: missing models start on the language screen; Start shows the job's card and Back leaves it", async () => {
  const missing = report([part("asr", "recognizer", 10), part("mt", "translator", 10)], { configured: false });
  const w = await wholeWindow(missing);
  assert.deepEqual(w.run.errors, []);
  assert.equal(w.doc.getElementById("fr-screen").dataset.page, "language");
  for (let i = 0; i < 2; i++) {
    w.doc.getElementById("fr-next").click();
    for (let j = 0; j < 10; j++) await flush();
  }
  assert.equal(w.doc.getElementById("fr-screen").dataset.page, "notice");
  w.doc.getElementById("fr-next").click();
  for (let j = 0; j < 10; j++) await flush();
  assert.equal(w.doc.getElementById("setup-wait").hidden, false, "the job's card shows");
  assert.equal(w.doc.getElementById("fr-screen").hidden, true);
  assert.ok(w.calls.includes("install"), "the download runs");
  assert.deepEqual(w.calls.filter((c) => c === "finish_setup"), []);
  w.doc.getElementById("fr-back").click();
  for (let j = 0; j < 10; j++) await flush();
  assert.equal(w.doc.getElementById("setup-wait").hidden, true);
  assert.equal(w.doc.getElementById("fr-screen").dataset.page, "notice");
  assert.equal(w.doc.getElementById("fr-screen").hidden, false);
});

test("jobDownloads: the job's own wait survives this page's redraws; the page's wait ends with the job's", async () => {
  global.KOREAN_ROLES = ["recognizer-korean"];
  global.t = (key) => key;
  const views = [];
  const j = {
    s: { waiting: false, report: { configured: false }, pick: { korean: true }, job: { running: false }, settings: {} },
    state: () => ({ ready: false, needed: [{ role: "recognizer-korean", ready: false }] }),
    redraw: () => views.forEach((v) => v("all")),
    view: (fn) => views.push(fn),
    unwait() {
      j.s.waiting = false;
      j.redraw();
    },
    look: () => Promise.resolve(),
  };
  const holder = { job: null };
  const dl = fr.jobDownloads(holder, { wait: () => Promise.resolve() });
  const outcomes = [];
  dl.onChange((o) => outcomes.push(o.ended));
  dl.begin({ models_dir: "/m" });
  holder.job = j;
  await dl.look();
  await flush();
  assert.deepEqual(j.s.settings, { models_dir: "/m" }, "the job gets the settings record itself");
  assert.equal(dl.koreanMissing(), true);
  // A wait the job began (its sheet, another caller) is not ended by this page drawing without a card.
  j.s.waiting = true;
  j.redraw();
  dl.showCard(false);
  assert.equal(j.s.waiting, true);
  j.unwait();
  // This page's wait: shown, and ended by the job (a failure) is told as ended.
  dl.showCard(true);
  assert.equal(j.s.waiting, true);
  outcomes.length = 0;
  j.s.waiting = false;
  j.redraw();
  assert.deepEqual(outcomes, [true]);
  // Back: the page ends its own wait.
  dl.showCard(true);
  dl.showCard(false);
  assert.equal(j.s.waiting, false);
  delete global.KOREAN_ROLES;
  delete global.t;
});
