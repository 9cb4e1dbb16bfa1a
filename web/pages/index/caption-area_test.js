// The caption area drawn on a small document with its ids: when a draft may replace the newest line, lines
// paged with nothing lost, the user's own sentences above the other side's draft, refines in place, discard,
// music, reactions, a merge relabelling the bubbles, and hostile text staying text.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { JSDOM } = require("jsdom");
const { loadPage } = require("../../testing/page.js");
const loaded = loadPage("index.html", { through: "pages/index/caption-area.js" });
const { mountCaptionArea } = loaded.globals;

const FIXTURE =
  '<!doctype html><html><body><main id="panel" class="panel"><section class="body captext">' +
  '<div id="remind"></div><div id="prev"></div><div id="warmup" hidden></div><div id="cur" class="cur"></div>' +
  '<div id="en-live"></div></section><span id="save-state"></span></main></body></html>';

// manualClock: timers that run only when the test moves time on.
function manualClock() {
  let at = 0;
  let next = 1;
  const timers = new Map();
  return {
    now: () => at,
    setTimeout(fn, ms) {
      timers.set(next, { fn, due: at + ms });
      return next++;
    },
    clearTimeout(id) {
      timers.delete(id);
    },
    advance(ms) {
      const end = at + ms;
      for (;;) {
        let first = null;
        for (const [id, tm] of timers) if (tm.due <= end && (!first || tm.due < first[1].due)) first = [id, tm];
        if (!first) break;
        timers.delete(first[0]);
        at = first[1].due;
        first[1].fn();
      }
      at = end;
    },
    // next: time moves on to the earliest timer, which runs.
    next() {
      let due = Infinity;
      for (const tm of timers.values()) due = Math.min(due, tm.due);
      if (due < Infinity) this.advance(due - at);
    },
  };
}

// setup: a fresh page; `bubbles` puts the root in the bubbles look; `page` adds to the page's side.
function setup({ bubbles = false, page = {} } = {}) {
  const dom = new JSDOM(FIXTURE);
  const doc = dom.window.document;
  if (bubbles) doc.documentElement.classList.add("bubbles");
  const clock = manualClock();
  const told = [];
  const HOOKS = ["lineCame", "chip", "participants", "calledCheck", "historyRow", "historyRedraw", "historyChip",
    "historyNames", "keywordAlert", "mineShown", "afterMerge", "openFix"];
  // The details' mask and drawing of a page without personal details: the text as it came.
  const side = { t: (key, values) => key + (values ? JSON.stringify(values) : ""), settings: () => ({}), warmGone: null, reminderState: null,
    mask: (text) => text, html: (html) => html };
  for (const name of HOOKS) side[name] = (...args) => told.push([name, ...args]);
  const area = mountCaptionArea(doc, Object.assign(side, page), clock);
  const $ = (id) => doc.getElementById(id);
  return { doc, area, clock, told, $, cur: () => $("cur"), m: area.model };
}

test("a page that forgets a hook the caption area needs is refused at mount", () => {
  const doc = new JSDOM(FIXTURE).window.document;
  assert.throws(() => mountCaptionArea(doc, { t: (k) => k, settings: () => ({}) }), /mountCaptionArea: the page gives no warmGone, lineCame/);
});

const line = (id, target, extra = {}) => Object.assign({ kind: "line", id, source: "heard " + id, target }, extra);
const draft = (id, target, extra = {}) => Object.assign({ kind: "draft", id, source: "so far " + id, target, masked: 0 }, extra);

test("a draft replaces the newest line only when the hold rules allow", () => {
  const cases = [
    // [name, steps before the draft, ms since, draft event, shown]
    ["a sentence whose line has come", [line(3, "Done.")], 5000, draft(3, "Done again"), false],
    ["within the hold of their newest line", [line(3, "Done.")], 2499, draft(4, "Next words"), false],
    ["after the hold of their newest line", [line(3, "Done.")], 2500, draft(4, "Next words"), true],
    ["no line yet", [], 0, draft(0, "First words"), true],
    ["everything masked", [], 0, draft(0, "One", { masked: 1 }), false],
    ["a malformed id", [], 0, draft("7", "Words"), false],
  ];
  for (const [name, steps, since, e, want] of cases) {
    const s = setup();
    for (const step of steps) s.area.line(step);
    s.clock.advance(since);
    s.area.draft(e);
    assert.equal(s.cur().classList.contains("draft"), want, name);
  }
});

test("a draft shows its visible part sweeping, keeps its first time, and a masked tail stays hidden", () => {
  const s = setup();
  s.area.draft(draft(0, "Let's review the release plan", { masked: 1, masked_unit: "words" }));
  assert.equal(s.cur().querySelector(".m-sweep").textContent, "Let's review the release");
  assert.equal(s.cur().querySelector(".mask").textContent, "…");
  s.clock.advance(400);
  s.area.draft(draft(0, "今日は会議です", { masked: 3, masked_unit: "chars" }));
  assert.equal(s.cur().querySelector(".m-sweep").textContent, "今日は会");
  assert.equal(s.m.draft.at, 0, "the same sentence keeps the time of its first draft");
});

test("the user's own newest line never holds the other side's draft back", () => {
  const s = setup({ bubbles: true });
  s.area.line(line(0, "Theirs."));
  s.clock.advance(3000);
  s.area.myLine({ kind: "line", id: 1, said: "Mine" });
  s.clock.advance(100);
  s.area.draft(draft(1, "Their next words"));
  assert.ok(s.cur().classList.contains("draft"));
});

// pagesShown: every page of the newest line as the page timer turns them.
function pagesShown(s) {
  const out = [s.cur().textContent];
  while (s.area.model.paging) {
    s.clock.next();
    out.push(s.cur().textContent);
  }
  return out;
}

test("a long line pages with nothing lost, a web address cut hard", () => {
  const url = "https://example.com/" + "a1b2c3d4e5".repeat(6);
  const cases = [
    ["a web address", "See " + url + " for the notes."],
    ["unspaced text", "会議の資料は共有フォルダにありますので後で確認してください本当に"],
    ["the Korean two sentences", "첫 번째 문장이에요. 두 번째 문장도 있어요."],
  ];
  for (const [name, text] of cases) {
    const s = setup();
    s.area.line(line(0, text));
    const shown = pagesShown(s);
    assert.ok(shown.length > 1, name + " pages");
    assert.equal(shown.join("").replace(/\s/g, ""), text.replace(/\s/g, ""), name + ": nothing lost");
    for (const p of shown) assert.ok(Array.from(p).length <= 1.1 * 16, name + ": page " + JSON.stringify(p));
    if (name === "the Korean two sentences") assert.deepEqual(shown, ["첫 번째 문장이에요.", "두 번째 문장도 있어요."]);
  }
});

test("a page stays as long as its reading time at the user's speed, and a draft waits for the last page", () => {
  const s = setup({ page: { settings: () => ({ reading_speed: 8 }) } });
  s.area.line(line(0, "첫 번째 문장이에요. 두 번째 문장도 있어요."));
  s.clock.advance(2199);
  assert.equal(s.cur().textContent, "첫 번째 문장이에요.");
  s.area.draft(draft(1, "Held back"));
  assert.ok(!s.cur().classList.contains("draft"), "no draft while pages remain");
  s.clock.advance(1);
  assert.equal(s.cur().textContent, "두 번째 문장도 있어요.");
  assert.equal(s.m.paging, false);
  assert.equal(s.m.lines[0].page, 1);
});

test("the user's own sentences go above the other side's draft in time order", () => {
  const s = setup({ bubbles: true });
  s.area.draft(draft(0, "Their growing draft"));
  s.area.myLine({ kind: "partial", id: 1, said: "I am" });
  assert.ok(s.cur().querySelector(".m-sweep").textContent.startsWith("Their"), "their draft stays");
  s.area.myLine({ kind: "line", id: 1, said: "I am first" });
  s.clock.advance(10);
  s.area.myLine({ kind: "partial", id: 2, said: "And" });
  s.area.myLine({ kind: "line", id: 2, said: "And second" });
  assert.ok(s.cur().querySelector(".m-sweep").textContent.startsWith("Their"), "their draft is still the newest");
  const above = [...s.$("prev").querySelectorAll(".row.mine .ko")].map((el) => el.textContent);
  assert.deepEqual(above, ["I am first", "And second"]);
  assert.ok(s.told.some(([name]) => name === "mineShown"));
});

test("the user's own sentences are ignored outside the bubbles and dropped when the bubbles go", () => {
  const s = setup();
  s.area.myLine({ kind: "line", id: 1, said: "Mine" });
  assert.equal(s.m.lines.length, 0);
  const b = setup({ bubbles: true });
  b.area.line(line(0, "Theirs."));
  b.area.myLine({ kind: "line", id: 1, said: "Mine" });
  b.doc.documentElement.classList.remove("bubbles");
  b.area.bubblesChanged(false);
  assert.deepEqual(
    b.m.lines.map((l) => l.id),
    [0],
  );
  assert.equal(b.cur().textContent, "Theirs.");

  const d = setup({ bubbles: true });
  d.area.line(line(0, "Theirs."));
  d.area.myLine({ kind: "partial", id: 1, said: "My draft" });
  assert.match(d.cur().textContent, /My draft/);
  d.doc.documentElement.classList.remove("bubbles");
  d.area.bubblesChanged(false);
  assert.equal(d.m.draft, null);
  assert.equal(d.cur().textContent, "Theirs.", "the own draft leaves the screen with the bubbles");
});

test("a refined line is drawn again in place, its reason mark kept; an unknown id changes nothing", () => {
  const s = setup({ page: { untranslated: () => true } });
  s.area.line(line(0, "", { source: "안녕하세요" }));
  assert.ok(s.cur().classList.contains("pending"));
  assert.ok(s.cur().querySelector(".orig-mark"));
  s.area.line({ kind: "line", id: 9, via: "refined", target: "Nobody" });
  assert.equal(s.cur().textContent.startsWith("안녕하세요"), true);
  s.area.line({ kind: "line", id: 0, via: "refined", target: "Hello there" });
  assert.ok(!s.cur().classList.contains("pending"));
  assert.equal(s.cur().textContent, "Hello there");
  assert.equal(s.m.lines.length, 1, "a refine adds no line");
  assert.ok(s.told.some(([name, l]) => name === "historyRedraw" && l.id === 0));
});

test("a refined line with a word in common keeps the shared words and fades in the rest", () => {
  const s = setup();
  s.area.line(line(0, "We meet at noon."));
  s.area.line({ kind: "line", id: 0, via: "retranslated", target: "We meet at ten." });
  assert.equal(s.cur().textContent, "We meet at ten.");
  assert.equal(s.cur().querySelector(".fresh").textContent, "ten.");
});

test("discard takes the live words and the draft; the newest line comes back, or the line empties", () => {
  const s = setup();
  s.area.partial({ kind: "partial", id: 0, source: "hmm" });
  s.area.draft(draft(0, "Noise words"));
  s.area.discard({ kind: "discard", id: 0 });
  assert.equal(s.$("en-live").textContent, "");
  assert.equal(s.cur().textContent, "");
  assert.equal(s.m.partialId, -1);

  s.area.line(line(1, "Kept line."));
  s.clock.advance(3000);
  s.area.draft(draft(2, "Not speech"));
  s.area.discard({ kind: "discard", id: 5 });
  assert.ok(s.cur().classList.contains("draft"), "another id changes nothing");
  s.area.discard({ kind: "discard", id: 2 });
  assert.equal(s.cur().textContent, "Kept line.");
  assert.ok(!s.cur().classList.contains("draft"));
});

test("music shows only when no draft or page holds the line and the newest line is old enough", () => {
  const s = setup();
  s.area.line(line(0, "Just said."));
  s.area.music({ kind: "music" });
  assert.equal(s.cur().textContent, "Just said.");
  s.clock.advance(2500);
  s.area.music({ kind: "music" });
  assert.ok(s.cur().classList.contains("music"));
  assert.equal(s.cur().textContent, "♪ captions.music");
  assert.equal(s.cur().querySelector(".note").textContent, "captions.music");
  assert.equal(s.$("prev").textContent, "Just said.", "the newest lines stand above the music mark");
});

test("the live words of the next sentence stay when this sentence's line comes", () => {
  const s = setup();
  s.area.partial({ kind: "partial", id: 4, source: "next words", tail: "coming" });
  assert.equal(s.$("en-live").querySelector(".tail").textContent, "coming");
  s.area.line(line(3, "This sentence."));
  assert.equal(s.$("en-live").textContent, "next words coming");
  s.area.line(line(4, "Next sentence."));
  assert.equal(s.$("en-live").textContent, "");
});

// threeVoices: a group meeting in the bubbles, each of three speakers saying a line.
function threeVoices(s) {
  s.area.line(line(0, "One speaks.", { speaker: 1 }));
  s.area.line(line(1, "Two speaks.", { speaker: 2 }));
  s.area.line(line(2, "Three speaks.", { speaker: 3 }));
}

test("a back-channel in a group meeting is a reaction chip and its better translation reaches the chip", () => {
  const s = setup({ bubbles: true });
  threeVoices(s);
  s.area.line(line(3, "Yeah", { speaker: 1, brief: true }));
  assert.equal(s.m.lines.length, 3, "a folded back-channel is no line of its own");
  assert.match(s.cur().querySelector(".b-react").textContent, /Yeah/);
  s.area.line({ kind: "line", id: 3, via: "refined", target: "Right" });
  assert.match(s.cur().querySelector(".b-react").textContent, /Right/);
});

test("a merge relabels the bubbles on screen and ends the group-meeting look at once", () => {
  const s = setup({ bubbles: true });
  threeVoices(s);
  assert.ok(s.doc.documentElement.classList.contains("group-meeting"));
  s.area.labelled({ kind: "labelled", lines: [[2, 1]], merged: [[3, 1]] });
  assert.ok(!s.doc.documentElement.classList.contains("group-meeting"));
  assert.equal(s.m.lines[2].speaker, 1);
  const row = s.cur().querySelector(".row");
  assert.equal(row.querySelector(".p-spk").textContent, 'captions.speakers.label{"n":1}');
  assert.match(row.getAttribute("style"), /--spk1/);
  assert.ok(s.told.some(([name, l]) => name === "historyChip" && l.id === 2));
  s.area.labelled({ kind: "labelled", lines: [["x", 1], [99, "y"], null], merged: "no" });
});

test("in a group meeting a tap opens a bubble's words as heard and a second tap closes them", () => {
  const s = setup({ bubbles: true });
  threeVoices(s);
  assert.ok(s.doc.body.classList.contains("original-peek"));
  const ko = s.cur().querySelector(".ko");
  ko.dispatchEvent(new s.doc.defaultView.MouseEvent("click", { bubbles: true }));
  assert.ok(s.m.peeked.has(2));
  assert.ok(s.cur().querySelector(".row").classList.contains("open"));
  s.cur().querySelector(".ko").dispatchEvent(new s.doc.defaultView.MouseEvent("click", { bubbles: true }));
  assert.ok(!s.m.peeked.has(2));
});

test("an earlier bubble the fit let go does not come back while a draft grows and shrinks", () => {
  const s = setup({ bubbles: true });
  for (let i = 0; i < 4; i++) s.area.line(line(i, "Line " + i + "."));
  const prev = s.$("prev");
  // Only the first earlier line sticks out at the top of the earlier lines.
  const View = s.doc.defaultView;
  const rect = View.Element.prototype.getBoundingClientRect;
  View.Element.prototype.getBoundingClientRect = function () {
    const r = rect.call(this);
    if (this.parentElement === prev && this.textContent.includes("Line 1.")) return Object.assign({}, r, { top: -20 });
    return r;
  };
  s.clock.advance(3000);
  s.area.draft(draft(4, "Growing words here"));
  assert.ok(s.m.prevGone.size >= 1);
  View.Element.prototype.getBoundingClientRect = rect;
  s.area.draft(draft(4, "Growing"));
  s.area.discard({ kind: "discard", id: 4 });
  assert.ok(!prev.textContent.includes("Line 1."), "the let-go line stays gone");
  s.area.resized();
  s.clock.advance(120);
  assert.equal(s.m.prevGone.size, 0, "a resize may bring it back");
});

test("the earlier lines keep their elements while they stay; a changed one, and anything else in the box, is written anew", () => {
  for (const bubbles of [false, true]) {
    const s = setup({ bubbles });
    const prev = () => Array.from(s.$("prev").children);
    for (let id = 0; id < 4; id++) s.area.line(line(id, "Line " + id + "."));
    const before = prev(); // lines 0, 1 and 2 above line 3
    assert.equal(before.length, 3);
    s.area.line(line(4, "Line 4."));
    const after = prev();
    assert.deepEqual(after.map((e) => e.textContent.match(/Line \d/)[0]), ["Line 1", "Line 2", "Line 3"], bubbles + "");
    assert.equal(after[0], before[1], "line 1 stays");
    assert.equal(after[1], before[2], "line 2 stays");
    assert.ok(!s.$("prev").contains(before[0]), "line 0 left");

    s.area.line(line(3, "Line 3 better.", { via: "refined" }));
    s.area.draft(draft(5, "Next"));
    s.area.line(line(5, "Line 5."));
    const refined = prev();
    assert.equal(refined[0], after[1], "line 2, moved up");
    assert.notEqual(refined[1], after[2], "line 3 changed");
    assert.ok(refined[1].textContent.includes("Line 3 better."), refined[1].textContent);

    s.$("prev").append("stray", s.doc.createElement("p"));
    s.area.line(line(6, "Line 6."));
    assert.deepEqual(Array.from(s.$("prev").childNodes, (n) => n.nodeName), ["DIV", "DIV", "DIV"], bubbles + "");
    assert.ok(prev()[2].textContent.includes("Line 5."));
  }
});

test("the words heard read as their escaped markup reads: plain, markup's characters, a carriage return, a NUL", () => {
  const s = setup({});
  for (const words of ["next words", '<b>&amp; "x"</b>', "one\r\ntwo\rthree", "a\0b", ""]) {
    s.area.partial({ kind: "partial", id: 4, source: words, tail: words || "t" });
    const parsed = s.doc.createElement("div");
    parsed.innerHTML = loaded.globals.esc(words) + ' <span class="tail">' + loaded.globals.esc(words || "t") + "</span>";
    assert.equal(s.$("en-live").innerHTML, parsed.innerHTML, JSON.stringify(words));
  }
});

test("hostile text in every field stays text, and malformed events are dropped", () => {
  const evil = '<img src=x onerror="globalThis.pwned=1"><script>globalThis.pwned=1</script>';
  for (const bubbles of [false, true]) {
    const s = setup({ bubbles });
    const lang = { source: evil, target: evil };
    s.m.names.set(2, evil); // a phone's name is outside input too
    s.m.names.set(3, evil);
    s.area.partial({ kind: "partial", id: 0, source: evil, tail: evil, speaker: 1 });
    s.area.draft({ kind: "draft", id: 0, source: evil, target: evil + " more", masked: 0, lang, speaker: 2 });
    s.area.line({
      kind: "line",
      id: 0,
      source: evil,
      target: evil,
      lang,
      speaker: 2,
      numbers: [evil],
      unsure: [evil],
      glossary: [{ name: evil, expected: evil }],
      nuance: { phrase: evil, note: evil },
      overlapping: true,
    });
    s.area.labelled({ kind: "labelled", lines: [[0, 3]], merged: [] });
    s.area.myLine({ kind: "line", id: 1, said: evil });
    for (const bad of [null, 7, "x", {}, { id: "3" }, { id: -1 }, { id: 1.5 }, { id: 2, target: 5, source: {} }]) {
      s.area.partial(bad);
      s.area.draft(bad);
      s.area.line(bad);
      s.area.discard(bad);
      s.area.labelled(bad);
      s.area.myLine(bad);
    }
    assert.equal(s.doc.querySelectorAll("img, script").length, 0, "bubbles " + bubbles);
    assert.ok(s.doc.body.textContent.includes("<img src=x"), "the markup shows as text");
    assert.equal(globalThis.pwned, undefined);
    s.area.line(line(5, "Still working."));
    assert.match(s.cur().textContent, /Still working\./);
  }
});

test("the panel dims after twenty seconds without caption activity and wakes with the next", () => {
  const s = setup();
  s.area.partial({ kind: "partial", id: 0, source: "hi" });
  s.clock.advance(19999);
  assert.ok(!s.$("panel").classList.contains("idle"));
  s.clock.advance(1);
  assert.ok(s.$("panel").classList.contains("idle"));
  s.area.line(line(0, "Hi."));
  assert.ok(!s.$("panel").classList.contains("idle"));
});

test("the start line follows the saving until the first line, and the saving state reads its key", () => {
  let saving = false;
  const s = setup({
    page: {
      reminderState: () => ({ saving }),
      reminderKey: (st) => (st.saving ? "captions.reminder_saving_notes" : "captions.reminder"),
    },
  });
  s.area.showStartLine();
  assert.equal(s.cur().textContent, "captions.reminder");
  saving = true;
  s.area.startChanged();
  assert.equal(s.cur().textContent, "captions.reminder_saving_notes");
  s.area.line(line(0, "First."));
  saving = false;
  assert.equal(s.area.startChanged(), false);
  assert.match(s.cur().textContent, /First\./);

  s.area.drawSaveState(false, true, false);
  assert.equal(s.$("save-state").textContent, "captions.saving_on");
  assert.ok(s.$("save-state").classList.contains("on"));
  s.area.drawSaveState(true, true, false);
  assert.equal(s.$("save-state").textContent, "captions.ready.soon");
  s.area.drawSaveState(false, true, true);
  assert.equal(s.$("save-state").hidden, true);
});

// measuredRoom: the newest bubble's translation `lines` lines of 20 px tall under 20 px of furniture, in a
// panel of `room` px; nothing else takes room.
function measuredRoom(s, lines, room) {
  const View = s.doc.defaultView;
  const style = View.getComputedStyle.bind(View);
  View.getComputedStyle = (el) => {
    const st = style(el);
    if (!el.classList || !el.classList.contains("ko")) return st;
    return new Proxy(st, { get: (o, k) => (k === "lineHeight" ? "20px" : o[k]) });
  };
  const rect = View.Element.prototype.getBoundingClientRect;
  View.Element.prototype.getBoundingClientRect = function () {
    const r = rect.call(this);
    if (this.classList.contains("ko")) return Object.assign({}, r, { height: lines * 20 });
    if (this.id === "cur") return Object.assign({}, r, { height: lines * 20 + 20 });
    return r;
  };
  Object.defineProperty(s.$("panel"), "clientHeight", { value: room });
}

test("in the bubbles a line that fits its room is one page, and a longer one pages by the lines that fit", () => {
  const text = Array.from({ length: 8 }, (_, i) => "Sentence number " + i + " goes on, and on.").join(" ");
  const fits = setup({ bubbles: true });
  measuredRoom(fits, 8, 180);
  fits.area.line(line(0, text));
  assert.equal(fits.m.paging, false);
  assert.equal(fits.cur().querySelector(".ko").textContent, text);

  const s = setup({ bubbles: true });
  measuredRoom(s, 8, 80); // three lines fit
  s.area.line(line(0, text));
  const shown = [s.cur().querySelector(".ko").textContent];
  while (s.m.paging) {
    s.clock.next();
    shown.push(s.cur().querySelector(".ko").textContent);
  }
  assert.ok(shown.length >= 3 && shown.length <= 4, shown.length + " pages");
  assert.equal(shown.join("").replace(/\s/g, ""), text.replace(/\s/g, ""));
  assert.ok(s.cur().querySelector(".row.now"), "each page is the newest bubble");
});

test("the words as heard show once, only with a translation that differs, and go when turned off", () => {
  const s = setup({ bubbles: true });
  s.area.line(line(0, "Hello  there", { source: "Hello there" }));
  assert.equal(s.cur().querySelector(".en"), null, "a caption that says what was heard shows it once");
  s.area.line(line(1, "Bonjour", { source: "Hello" }));
  assert.equal(s.cur().querySelector(".en").textContent, "Hello");
  assert.equal(s.$("prev").querySelector(".en"), null);
  s.area.line(line(2, "", { source: "Untranslated words" }));
  const row = s.cur().querySelector(".row");
  assert.ok(row.classList.contains("orig") && s.cur().classList.contains("pending"));
  assert.equal(row.querySelector(".en"), null);
  s.area.setShowEnglish(false);
  assert.equal(s.doc.querySelectorAll(".en").length, 0, "no bubble keeps its words as heard");
});

test("a refined newest bubble is drawn again in place, an earlier one among the earlier lines", () => {
  const s = setup({ bubbles: true });
  s.area.line(line(0, "First try.", { speaker: 1 }));
  s.area.line(line(1, "Second try.", { speaker: 1 }));
  s.area.line({ kind: "line", id: 1, via: "refined", target: "Second, better." });
  assert.equal(s.cur().querySelector(".ko").textContent, "Second, better.");
  s.area.line({ kind: "line", id: 0, via: "refined", target: "First, better." });
  assert.equal(s.$("prev").querySelector(".ko").textContent, "First, better.");
  assert.equal(s.cur().querySelector(".ko").textContent, "Second, better.");
});

test("the page's action line stays through a relayout and a resize", () => {
  const s = setup();
  s.area.line(line(0, "A line."));
  s.cur().className = "cur pending";
  s.cur().innerHTML = '<span class="msg">Captions stopped</span><button class="act">Retry</button>';
  s.area.relayout();
  s.area.resized();
  s.clock.advance(120);
  assert.match(s.cur().textContent, /Captions stopped/);
});

test("a draft of the other side draws its speaker, words heard and time in the bubbles", () => {
  const s = setup({ bubbles: true, page: { langName: (code) => "lang:" + code } });
  s.area.line(line(0, "Hi.", { speaker: 1 }));
  s.clock.advance(3000);
  s.area.draft(draft(1, "Nice to meet", { speaker: 2, lang: { source: "ko", target: "en" } }));
  const row = s.cur().querySelector(".row.now.draft");
  assert.ok(row);
  assert.equal(row.getAttribute("data-tail"), "1");
  assert.equal(row.querySelector(".en").textContent, "so far 1");
  assert.equal(row.querySelector(".p-spk").textContent, 'captions.speakers.label{"n":2}');
  assert.equal(row.querySelector(".p-tag").textContent, "lang:ko");
  assert.equal(s.$("prev").textContent.includes("Hi."), true, "the newest lines stand above the draft");
  s.area.draft(draft(1, "같은 말", { speaker: 2, lang: { source: "ko", target: "ko" } }));
  assert.equal(s.cur().querySelector(".en"), null, "a same-language draft shows its words once");
});

test("with a personal view, the words heard, the draft and the lines show each detail as its element", () => {
  const { personalView } = loadPage("index.html", { through: "captions/personal.js" }).globals;
  for (const bubbles of [false, true]) {
    const view = personalView((key) => key, loaded.globals.esc);
    view.on = true;
    const s = setup({ bubbles, page: { mask: view.hide, html: view.html } });
    s.area.partial({ kind: "partial", id: 0, source: "call 010-1234-5678", tail: "or 010-1234-5678" });
    assert.equal(s.$("en-live").querySelectorAll('.pii[data-pii="0"]').length, 2);
    s.area.draft({ kind: "draft", id: 0, source: "x", target: "mail kim@example.com now", masked: 0 });
    assert.equal(s.cur().querySelectorAll(".pii").length, 1, s.cur().innerHTML);
    s.area.line(line(0, "call 010-1234-5678 now"));
    s.area.line(line(1, "and kim@example.com"));
    const html = s.$("panel").innerHTML;
    assert.ok(!/1234|kim@|[\uE000\uE001]/.test(html), html);
    assert.ok(s.$("panel").querySelectorAll(".pii").length >= 1);
  }
});
