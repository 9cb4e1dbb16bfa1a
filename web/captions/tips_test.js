// The tips of a caption line's marks: where a tip opens (shifted inside its area, or fixed to a short window),
// the clipping area, and hover, focus and Escape on a page in jsdom.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const { JSDOM } = require("jsdom");
const { loadPage } = require("../testing/page.js");
const loaded = loadPage("index.html", { through: "captions/tips.js" });
const tips = loaded.globals;

// marked: a page with two marks holding tips and a plain word; `rect(el, r)` fixes an element's measures.
function marked() {
  const dom = new JSDOM(
    '<!doctype html><body><p id="line"><span class="check" id="m1" tabindex="0">3<span class="tip" id="t1">numbers</span></span>' +
      ' <span class="nuance" id="m2" tabindex="0">so<span class="tip" id="t2">indirect</span></span>' +
      ' <span class="check" id="bare">x</span> <span id="word">word</span></p><button id="out">o</button></body>',
  );
  const w = dom.window;
  const $ = (id) => w.document.getElementById(id);
  const rect = (el, r) => {
    el.getBoundingClientRect = () => ({ ...r, width: r.right - r.left, height: r.bottom - r.top });
  };
  return { w, doc: w.document, $, rect };
}

test("a tip shifts sideways inside its area", () => {
  const { $, rect } = marked();
  const tip = $("t1");
  const cases = [
    [{ left: 100, right: 300, top: 40, bottom: 80 }, { left: 0, right: 600 }, "", "340px"],
    [{ left: 500, right: 800, top: 40, bottom: 80 }, { left: 0, right: 600 }, "-208px", "340px"],
    [{ left: 500, right: 800, top: 40, bottom: 80 }, { left: 0, right: 640 }, "-168px", "340px"],
    [{ left: 100, right: 800, top: 40, bottom: 80 }, { left: 0, right: 600 }, "-92px", "340px"],
    [{ left: 100, right: 200, top: 40, bottom: 80 }, { left: 0, right: 200 }, "-8px", "184px"],
  ];
  for (const [r, area, left, max] of cases) {
    rect(tip, r);
    tip.style.left = "99px";
    tips.placeTip(tip, area, { w: 800, h: 600 });
    assert.equal(tip.style.left, left, JSON.stringify([r, area]));
    assert.equal(tip.style.maxWidth, max);
    assert.equal(tip.style.position, "");
  }
});

test("with no room above, a tip is fixed inside the window", () => {
  const { $, rect } = marked();
  const tip = $("t1");
  rect($("m1"), { left: 20, right: 40, top: 33, bottom: 47 });
  rect(tip, { left: 20, right: 220, top: -26, bottom: 27 });
  tips.placeTip(tip, { left: 0, right: 460 }, { w: 460, h: 92 });
  assert.equal(tip.style.position, "fixed");
  assert.equal(tip.style.bottom, "auto");
  assert.equal(tip.style.maxWidth, "340px");
  const top = parseFloat(tip.style.top);
  assert.ok(top >= 8 && top + 53 <= 84, "inside the window: " + top);
  assert.equal(tip.style.left, "20px");

  rect($("m1"), { left: 300, right: 320, top: 20, bottom: 34 });
  rect(tip, { left: 300, right: 500, top: -26, bottom: 14 });
  tips.placeTip(tip, { left: 0, right: 600 }, { w: 600, h: 300 });
  assert.deepEqual([tip.style.top, tip.style.left], ["38px", "300px"]);

  rect(tip, { left: 300, right: 500, top: 40, bottom: 80 });
  tips.placeTip(tip, { left: 0, right: 600 }, { w: 600, h: 300 });
  assert.deepEqual([tip.style.position, tip.style.top, tip.style.left], ["", "", ""], "room above: the sheet places it again");
});

test("the clipping area and the mark of an element", () => {
  const { w, doc, $, rect } = marked();
  assert.deepEqual(tips.clipArea($("m1"), doc), { left: 0, right: w.innerWidth });
  $("line").style.overflowX = "hidden";
  rect($("line"), { left: 10, right: 640, top: 0, bottom: 50 });
  assert.deepEqual(tips.clipArea($("m1"), doc), { left: 10, right: 640 });
  assert.equal(tips.tipBadge($("t1")), $("m1"));
  assert.equal(tips.tipBadge($("m2").firstChild), $("m2"));
  assert.equal(tips.tipBadge($("bare")), null, "a mark without a tip");
  assert.equal(tips.tipBadge($("word")), null);
  assert.equal(tips.tipBadge(null), null);
});

// escape: presses Escape on the window; true when the window's own handler got it.
function escape(w, extra = {}) {
  let reached = false;
  const own = () => (reached = true);
  w.addEventListener("keydown", own);
  w.document.body.dispatchEvent(new w.KeyboardEvent("keydown", { key: "Escape", bubbles: true, ...extra }));
  w.removeEventListener("keydown", own);
  return reached;
}

test("Escape closes the focused mark's tip once", () => {
  const { w, doc, $ } = marked();
  tips.mountTips(doc);
  tips.mountTips(doc);
  $("m1").focus();
  assert.equal(escape(w), false);
  assert.ok($("m1").classList.contains("shut"));
  assert.equal(escape(w), true, "the second Escape is the window's");
  assert.equal(escape(w, { key: "Enter" }), true);
  $("out").focus();
  assert.ok(!$("m1").classList.contains("shut"), "leaving with the focus opens it next time");
  $("m1").focus();
  assert.equal(escape(w, { isComposing: true }), true);
  $("out").focus();
  assert.equal(escape(w), true, "nothing focused or hovered");
});

test("a hovered mark closed with Escape stays closed until the pointer leaves", () => {
  const { w, doc, $ } = marked();
  tips.mountTips(doc);
  const over = (el, related = null) => el.dispatchEvent(new w.MouseEvent("pointerover", { bubbles: true, relatedTarget: related }));
  const hover = (el, on) => (el.matches = (q) => (q === ":hover" ? on : w.Element.prototype.matches.call(el, q)));
  hover($("m2"), true);
  over($("m2"));
  assert.equal(escape(w), false);
  assert.ok($("m2").classList.contains("shut"));
  over($("t2"));
  assert.ok($("m2").classList.contains("shut"), "moving inside keeps it closed");
  over($("word"));
  assert.ok(!$("m2").classList.contains("shut"));

  over($("m2"));
  hover($("m2"), false);
  assert.equal(escape(w), true, "a mark no longer under the pointer takes no Escape");
  hover($("m2"), true);
  $("m2").dispatchEvent(new w.MouseEvent("pointerout", { bubbles: true }));
  assert.equal(escape(w), true, "the pointer left the window from it");
  over($("m1"));
  hover($("m1"), true);
  $("m1").remove();
  assert.equal(escape(w), true, "a redraw replaced it");
});
