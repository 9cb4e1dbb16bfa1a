// Correcting a misheard term from the history in jsdom: what a selection offers, what a typed term sends, the
// popover's content and place, one floating element, Escape and outside presses, and the messages.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { JSDOM } = require("jsdom");
const { loadPage } = require("../../testing/page.js");
const loaded = loadPage("index.html", { through: "pages/index/term-fix.js" });
const { selectedHeard, correctedTerm, termFixHtml, termFixDoneKey, termFixPlace, watchTermFix } = loaded.globals;

const esc = (s) => String(s == null ? "" : s).replace(/[&<>"']/g, (c) => "&#" + c.charCodeAt(0) + ";");
const t = (key, vars) => (vars ? key + JSON.stringify(vars) : key);
const line = { id: 3, source: "We moved the cooper  netties cluster on Friday.", target: "금요일에 클러스터를 옮겼습니다." };

test("selectedHeard offers the heard words of the line, cleaned, in the selected case", () => {
  const cases = [
    [" cooper\n netties ", line, "cooper netties"],
    ["Cooper Netties", line, "Cooper Netties"],
    ["클러스터를", line, null],
    ["", line, null],
    ["   ", line, null],
    ["We moved the cooper netties cluster", line, null],
    ["cooper netties", { id: 4, source: "" }, null],
    ["cooper netties", { id: 4 }, null],
    ["cooper netties", null, null],
    ["x".repeat(61), { id: 5, source: "x".repeat(61) }, null],
    ["x".repeat(60), { id: 5, source: "x".repeat(60) }, "x".repeat(60)],
  ];
  for (const [selected, of, want] of cases) assert.equal(selectedHeard(selected, of), want, JSON.stringify(selected));
});

test("correctedTerm accepts a cleaned term that is not the heard words", () => {
  const cases = [
    ["  Kubernetes ", "Kubernetes"],
    ["COOPER netties", null],
    ["", null],
    ["  \t ", null],
    ["a b c d e f", null],
    ["a b c d e", "a b c d e"],
    ["k".repeat(61), null],
  ];
  for (const [typed, want] of cases) assert.equal(correctedTerm(typed, "cooper netties"), want, typed);
});

test("the popover quotes the heard words escaped, keeps by default and starts with Use disabled", () => {
  const dom = new JSDOM("<div id=box></div>");
  const box = dom.window.document.getElementById("box");
  box.innerHTML = termFixHtml('<b>"x"</b>', t, esc);
  assert.equal(box.querySelector("b"), null);
  assert.ok(box.querySelector(".p-fix-quote").textContent.includes('<b>\\"x\\"</b>'));
  const input = box.querySelector(".term-fix-input");
  assert.equal(input.getAttribute("maxlength"), "60");
  assert.equal(input.getAttribute("autocomplete"), "off");
  assert.equal(input.getAttribute("spellcheck"), "false");
  assert.equal(box.querySelector(".term-fix-keep-box").checked, true);
  assert.equal(box.querySelector(".term-fix-use").disabled, true);
  assert.equal(termFixDoneKey(true), "captions.term_fix.done_kept");
  assert.equal(termFixDoneKey(false), "captions.term_fix.done");
});

test("termFixPlace: below the selection when it fits, else above it, inside the window", () => {
  const cases = [
    [{ left: 300, top: 100, bottom: 120 }, 340, 200, 400, 600, { left: 52, top: 126 }],
    [{ left: 20, top: 500, bottom: 520 }, 200, 200, 400, 600, { left: 20, top: 294 }],
    [{ left: 2, top: 50, bottom: 70 }, 200, 560, 400, 600, { left: 8, top: 8 }],
  ];
  for (const [rect, w, h, vw, vh, want] of cases) assert.deepEqual(termFixPlace(rect, w, h, vw, vh), want);
});

// A caption window's history with one row per line, watched; `on` says whether corrections are offered.
function watched({ on = true, answer = () => Promise.resolve({}) } = {}) {
  const dom = new JSDOM(
    `<body><section id="hist"><div class="r" id="l3"><div class="heard">${line.source}</div><div class="tr">${line.target}</div></div></section><p id="out">outside</p></body>`,
    { pretendToBeVisual: true },
  );
  const win = dom.window;
  const doc = win.document;
  win.Range.prototype.getBoundingClientRect = () => ({ left: 10, top: 20, bottom: 36, right: 90 }); // no layout in jsdom
  const got = { invoked: [], said: [] };
  const lines = new Map([["l3", line]]);
  const watch = watchTermFix(doc.getElementById("hist"), (row) => lines.get(row.id) || null, {
    t,
    esc,
    invoke: (name, args) => {
      got.invoked.push([name, args]);
      return answer(name, args);
    },
    said: (text) => got.said.push(text),
    on: () => on,
  });
  // select: selects `text` inside the element `id`'s first text node and releases the mouse in the history.
  const select = async (id, text) => {
    const node = doc.getElementById(id).firstChild;
    const at = node.data.indexOf(text);
    const range = doc.createRange();
    range.setStart(node, at);
    range.setEnd(node, at + text.length);
    win.getSelection().removeAllRanges();
    win.getSelection().addRange(range);
    doc.getElementById("hist").dispatchEvent(new win.MouseEvent("mouseup", { bubbles: true }));
    await new Promise((done) => win.setTimeout(done, 5));
  };
  const heardNode = doc.querySelector("#l3 .heard");
  heardNode.id = "heard";
  doc.querySelector("#l3 .tr").id = "tr";
  const settle = () => new Promise((done) => setTimeout(done, 5));
  return { win, doc, got, select, watch, settle };
}

test("a selection of heard words offers Correct; the translation and the viewing mode offer nothing", async () => {
  const w = watched();
  await w.select("tr", "클러스터를");
  assert.equal(w.doc.querySelector(".term-fix-offer"), null);
  await w.select("heard", "cooper  netties");
  const offer = w.doc.querySelector(".term-fix-offer");
  assert.ok(offer);
  assert.equal(offer.textContent, "captions.term_fix.offer");
  assert.equal(offer.title, "captions.term_fix.offer_tip");
  const viewing = watched({ on: false });
  await viewing.select("heard", "cooper  netties");
  assert.equal(viewing.doc.querySelector(".term-fix-offer"), null);
});

test("the popover sends a corrected term on Enter and says it is used; one floating element at a time", async () => {
  const w = watched();
  await w.select("heard", "cooper  netties");
  w.doc.querySelector(".term-fix-offer").click();
  assert.equal(w.doc.querySelectorAll(".term-fix-offer, .term-fix").length, 1);
  const pop = w.doc.querySelector(".term-fix");
  assert.equal(pop.getAttribute("role"), "dialog");
  assert.ok(pop.querySelector(".p-fix-quote").textContent.includes("cooper netties"));
  const input = pop.querySelector(".term-fix-input");
  assert.equal(w.doc.activeElement, input);
  const use = pop.querySelector(".term-fix-use");
  for (const [typed, disabled] of [["COOPER netties", true], ["a b c d e f", true], ["  Kubernetes ", false]]) {
    input.value = typed;
    input.dispatchEvent(new w.win.Event("input"));
    assert.equal(use.disabled, disabled, typed);
  }
  const enter = new w.win.KeyboardEvent("keydown", { key: "Enter", cancelable: true });
  input.dispatchEvent(enter);
  assert.equal(enter.defaultPrevented, true);
  assert.equal(w.doc.querySelector(".term-fix"), null);
  await w.settle();
  assert.deepEqual(w.got.invoked, [["material_correct", { heard: "cooper netties", term: "Kubernetes", keep: true }]]);
  assert.deepEqual(w.got.said, ['captions.term_fix.done_kept{"term":"Kubernetes"}']);
});

test("Use without keeping, a refused correction, Cancel, Escape and a press outside", async () => {
  const w = watched({ answer: () => Promise.reject(new Error("invalid")) });
  await w.select("heard", "cooper  netties");
  w.doc.querySelector(".term-fix-offer").click();
  let pop = w.doc.querySelector(".term-fix");
  pop.querySelector(".term-fix-input").value = "Kubernetes";
  pop.querySelector(".term-fix-input").dispatchEvent(new w.win.Event("input"));
  pop.querySelector(".term-fix-keep-box").checked = false;
  pop.querySelector(".term-fix-use").click();
  await w.settle();
  assert.deepEqual(w.got.invoked[0][1], { heard: "cooper netties", term: "Kubernetes", keep: false });
  assert.equal(w.got.said[0].startsWith("captions.term_fix.failed"), true);

  await w.select("heard", "cluster");
  w.doc.querySelector(".term-fix-offer").click();
  w.doc.querySelector(".term-fix-cancel").click();
  assert.equal(w.doc.querySelector(".term-fix"), null);

  await w.select("heard", "cluster");
  const escape = new w.win.KeyboardEvent("keydown", { key: "Escape", cancelable: true, bubbles: true });
  w.doc.body.dispatchEvent(escape);
  assert.equal(escape.defaultPrevented, true);
  assert.equal(w.doc.querySelector(".term-fix-offer"), null);

  await w.select("heard", "cluster");
  w.doc.querySelector(".term-fix-offer").click();
  pop = w.doc.querySelector(".term-fix");
  pop.querySelector(".term-fix-input").dispatchEvent(new w.win.Event("pointerdown", { bubbles: true }));
  assert.ok(w.doc.querySelector(".term-fix"));
  w.doc.getElementById("out").dispatchEvent(new w.win.Event("pointerdown", { bubbles: true }));
  assert.equal(w.doc.querySelector(".term-fix"), null);
  assert.equal(w.got.invoked.length, 1);
});
