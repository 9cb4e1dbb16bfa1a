// The participants row: its order, its markup (escaped names), the merge question's choices, and the mounted
// row in jsdom: hidden for one speaker, dots only from four, renaming in place while events arrive, and the
// long press on a hand-run timer.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { JSDOM } = require("jsdom");
const { loadPage } = require("../../testing/page.js");
const loaded = loadPage("index.html", { through: "pages/index/participants.js" });
const p = loaded.globals;
const { esc } = loaded.globals;

const t = (key, values) => key + (values ? JSON.stringify(values) : "");
const flush = () => new Promise((resolve) => setImmediate(resolve));

// mounted: a row in a fresh document with names kept by the test, a hand-run timer and a recorded question.
function mounted(names = {}) {
  const dom = new JSDOM('<!doctype html><div id="row"></div>');
  const doc = dom.window.document;
  const row = doc.getElementById("row");
  const timers = new Map();
  let nextTimer = 1;
  const got = { renamed: [], merged: [], asked: [], answer: "" };
  const nameOf = (label) => names[label] || t("captions.speakers.label", { n: label });
  const api = p.mountParticipants(row, {
    t,
    esc,
    nameOf,
    colourOf: (label) => "hsl(" + label * 40 + " 70% 50%)",
    rename: (label, name) => got.renamed.push([label, name]),
    merge: (retired, kept) => got.merged.push([retired, kept]),
    ask: (question) => {
      got.asked.push(question);
      return Promise.resolve(got.answer);
    },
    setTimer: (fn, ms) => {
      timers.set(nextTimer, { fn, ms });
      return nextTimer++;
    },
    clearTimer: (id) => timers.delete(id),
  });
  const fire = (target, type, init = {}) => {
    const Kind = type.startsWith("pointer") ? dom.window.MouseEvent : type === "keydown" ? dom.window.KeyboardEvent : dom.window.MouseEvent;
    const event = new Kind(type, { bubbles: true, cancelable: true, ...init });
    target.dispatchEvent(event);
    return event;
  };
  const runTimers = (elapsed) => {
    for (const [id, timer] of [...timers]) {
      if (timer.ms <= elapsed) {
        timers.delete(id);
        timer.fn();
      }
    }
  };
  const dot = (label) => row.querySelector('[data-speaker="' + label + '"]');
  return { dom, doc, row, api, got, fire, runTimers, dot, timers };
}

test("participantsOrder keeps the labels heard, not merged away, oldest first", () => {
  assert.deepEqual(p.participantsOrder([3, 1, 4, 2], [4]), [1, 2, 3]);
  assert.deepEqual(p.participantsOrder([0, null, undefined, "", 2, 2, 5], new Set([5])), [2]);
  assert.deepEqual(p.participantsOrder(undefined, undefined), []);
});

test("participantsHtml escapes names in the dot and in its tooltip and marks the talking one", () => {
  const html = p.participantsHtml([1, 2], 2, (l) => (l === 1 ? '<b>"Ann"</b>' : "Bo"), () => "red", esc, t);
  assert.ok(!html.includes("<b>"));
  assert.ok(html.includes("&lt;b&gt;&quot;Ann&quot;&lt;/b&gt;</span>"));
  assert.ok(html.includes('title="captions.participants.tip{&quot;name&quot;:&quot;&lt;b&gt;'));
  const dom = new JSDOM("<div>" + html + "</div>");
  const buttons = dom.window.document.querySelectorAll("button");
  assert.equal(buttons.length, 2);
  assert.equal(buttons[0].classList.contains("talking"), false);
  assert.equal(buttons[1].classList.contains("talking"), true);
  assert.equal(buttons[0].textContent, '<b>"Ann"</b>');
});

test("mergeChoices lists every other speaker, then Cancel", () => {
  const nameOf = (l) => "S" + l;
  assert.deepEqual(p.mergeChoices(2, [1, 2, 3], nameOf, t), [
    { id: "1", label: "S1" },
    { id: "3", label: "S3" },
    { id: "", label: "captions.participants.cancel" },
  ]);
});

test("one speaker hides the row; four show dots only", () => {
  const m = mounted();
  m.api.render({ list: [1], talking: 1 });
  assert.equal(m.row.hidden, true);
  m.api.render({ list: [1, 2], talking: 0 });
  assert.equal(m.row.hidden, false);
  assert.equal(m.row.classList.contains("crowded"), false);
  assert.equal(m.row.querySelectorAll("button").length, 2);
  m.api.render({ list: [1, 2, 3, 4], talking: 3 });
  assert.equal(m.row.classList.contains("crowded"), true);
  assert.equal(m.dot(3).classList.contains("talking"), true);
});

test("a turn moves the talking mark and keeps the buttons, a focused one too; a new name writes them again", () => {
  const names = { 1: "Ann" };
  const m = mounted(names);
  m.api.render({ list: [1, 2], talking: 1 });
  const ann = m.dot(1);
  ann.focus();
  m.api.render({ list: [1, 2], talking: 2 });
  assert.equal(m.dot(1), ann, "the same button");
  assert.equal(m.doc.activeElement, ann, "its focus kept");
  assert.equal(ann.classList.contains("talking"), false);
  assert.equal(m.dot(2).classList.contains("talking"), true);
  m.api.render({ list: [1, 2], talking: 0 });
  assert.equal(m.row.querySelectorAll(".talking").length, 0);
  names[2] = "Bo";
  m.api.render({ list: [1, 2], talking: 2 });
  assert.notEqual(m.dot(1), ann, "written again");
  assert.equal(m.dot(2).textContent, "Bo");
  assert.equal(m.dot(2).classList.contains("talking"), true);
  m.api.render({ list: [1, 2, 3], talking: 3 });
  assert.equal(m.row.querySelectorAll("button").length, 3);
  assert.deepEqual([...m.row.querySelectorAll(".talking")].map((b) => b.dataset.speaker), ["3"]);
});

test("renaming keeps the field while speaker events arrive and draws once when it ends", () => {
  const m = mounted({ 2: "Mina" });
  m.api.render({ list: [1, 2], talking: 0 });
  m.fire(m.dot(1), "click");
  const input = m.row.querySelector("input");
  assert.ok(input);
  assert.equal(input.value, "", "a numbered speaker starts empty");
  assert.equal(input.maxLength, 40);
  assert.equal(input.placeholder, 'captions.speakers.label{"n":1}');
  assert.equal(m.doc.activeElement, input);
  input.value = "  Jun  ";
  m.api.render({ list: [1, 2, 3], talking: 3 });
  assert.equal(m.api.editing(), true);
  assert.equal(m.row.querySelector("input"), input, "the field and its text stay");
  assert.equal(input.value, "  Jun  ");
  m.fire(input, "keydown", { key: "Enter" });
  assert.deepEqual(m.got.renamed, [[1, "Jun"]]);
  assert.equal(m.api.editing(), false);
  assert.equal(m.row.querySelectorAll("button").length, 3, "drawn with the state it last received");

  m.fire(m.dot(2), "click");
  const named = m.row.querySelector("input");
  assert.equal(named.value, "Mina");
  const escape = m.fire(named, "keydown", { key: "Escape" });
  assert.equal(escape.defaultPrevented, true);
  assert.deepEqual(m.got.renamed, [[1, "Jun"]], "Escape renames nothing");
  assert.equal(m.row.querySelector("input"), null);
});

test("a right-click asks to merge, and nothing is asked for the only speaker", async () => {
  const m = mounted({ 1: "Ann", 2: "Bo" });
  m.api.render({ list: [1], talking: 0 });
  m.api.render({ list: [1, 2], talking: 0 });
  m.got.answer = "1";
  const menu = m.fire(m.dot(2), "contextmenu");
  assert.equal(menu.defaultPrevented, true);
  await flush();
  assert.equal(m.got.asked.length, 1);
  assert.equal(m.got.asked[0].title, 'captions.participants.merge_title{"name":"Bo"}');
  assert.equal(m.got.asked[0].dismiss, "");
  assert.deepEqual(m.got.merged, [[2, 1]]);

  m.got.answer = "";
  m.fire(m.dot(1), "contextmenu");
  await flush();
  assert.deepEqual(m.got.merged, [[2, 1]], "Cancel merges nothing");

  const lone = mounted();
  lone.api.render({ list: [1, 2], talking: 0 });
  lone.api.render({ list: [1], talking: 0 });
  assert.equal(lone.row.hidden, true);
  assert.equal(lone.got.asked.length, 0);
});

test("a short press renames; a long one asks to merge and its click does nothing", async () => {
  const m = mounted();
  m.api.render({ list: [1, 2], talking: 0 });
  m.fire(m.dot(1), "pointerdown", { button: 0 });
  m.fire(m.dot(1), "pointerup", { button: 0 });
  m.runTimers(300);
  assert.equal(m.timers.size, 0, "released before 550 ms: the timer is stopped");
  m.fire(m.dot(1), "click");
  assert.ok(m.row.querySelector("input"), "the click renames");
  m.fire(m.row.querySelector("input"), "keydown", { key: "Escape" });

  m.got.answer = "2";
  m.fire(m.dot(1), "pointerdown", { button: 0 });
  m.runTimers(600);
  await flush();
  assert.equal(m.got.asked.length, 1);
  assert.deepEqual(m.got.merged, [[1, 2]]);
  m.fire(m.dot(1), "pointerup", { button: 0 });
  m.fire(m.dot(1), "click");
  assert.equal(m.row.querySelector("input"), null, "the click after a long press does not rename");

  m.fire(m.dot(2), "pointerdown", { button: 2 });
  assert.equal(m.timers.size, 0, "only the main button starts a press");
  m.fire(m.dot(2), "pointerdown", { button: 0 });
  m.fire(m.dot(2), "pointerout", { relatedTarget: m.dot(2).querySelector(".p-name") });
  assert.equal(m.timers.size, 1, "moving over the dot's own parts keeps the press");
  m.fire(m.dot(2), "pointerout", { relatedTarget: m.row });
  assert.equal(m.timers.size, 0, "leaving the dot stops it");
});
