// Paging of a finished line: nothing lost and no page too long, sentences kept together, the time of a page,
// the capacity of two lines and the newest bubble's room measured in jsdom with set sizes.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { JSDOM } = require("jsdom");
const { loadPage } = require("../../testing/page.js");
const loaded = loadPage("index.html", { through: "pages/index/caption-paging.js" });
const p = loaded.globals;

const bare = (s) => s.replace(/\s+/g, "");
const len = (s) => Array.from(s).length;

test("pages keep every character and no page runs past 1.1 times its capacity", () => {
  const cases = [
    ["a web address", "See https://example.com/a/very/long/path/that/never/ends/with/a/space?query=1&more=2 for it.", 20],
    ["unspaced text", "これは空白のない長い日本語の文章でありページの長さを超えてしまうものです。", 14],
    ["long words and spaces", "supercalifragilistic expialidocious antidisestablishmentarianism again", 16],
    ["characters outside the basic plane", "𝒜𝒝𝒞𝒟𝒠𝒡𝒢𝒣𝒤𝒥𝒦𝒧𝒨𝒩𝒪𝒫𝒬𝒭𝒮𝒯𝒰𝒱", 10],
    ["many sentences", "One. Two, three? Four! Five six seven eight nine ten eleven twelve. Thirteen.", 16],
  ];
  for (const [name, text, n] of cases) {
    const got = p.pages(text, n);
    assert.equal(bare(got.join("")), bare(text), name + ": nothing lost");
    for (const page of got) {
      assert.ok(len(page) <= 1.1 * n, name + ": " + JSON.stringify(page) + " is too long");
      assert.ok(page.length > 0 && page === page.trim(), name + ": pages are trimmed and not empty");
    }
  }
});

test("a web address longer than a page is cut hard", () => {
  const url = "https://example.com/" + "x".repeat(40);
  assert.deepEqual(p.pages(url, 16), [url.slice(0, 16), url.slice(16, 32), url.slice(32, 48), url.slice(48)]);
});

test("pages gather whole sentences", () => {
  const cases = [
    ["첫 번째 문장이에요. 두 번째 문장도 있어요.", 14, ["첫 번째 문장이에요.", "두 번째 문장도 있어요."]],
    ["A short text.", 40, ["A short text."]],
    ["One. Two. Three.", 10, ["One. Two.", "Three."]],
    ["Yes, I agree.  We go.", 40, ["Yes, I agree. We go."]],
    ["", 20, []],
  ];
  for (const [text, n, want] of cases) assert.deepEqual(p.pages(text, n), want, text);
});

test("pageMs: the length at the reading speed, never under 2200 ms", () => {
  const page36 = "x".repeat(36);
  const cases = [
    [page36, 12, 3000],
    [page36, 18, 2200],
    [page36, 8, 4500],
    ["ab", 12, 2200],
    [page36, undefined, 3000],
    [page36, 0, 3000],
    [page36, 99, 3000],
    [page36, "8", 3000],
    ["x".repeat(37), 12, 3083],
  ];
  for (const [text, cps, want] of cases) assert.equal(p.pageMs(text, cps), want, text.length + " at " + cps);
});

test("bubblePages: one page when the text fits the room or the room is unknown", () => {
  const text = "word ".repeat(64).trim(); // 319 characters
  assert.deepEqual(p.bubblePages(text, 3, 3), [text]);
  assert.deepEqual(p.bubblePages(text, 2, 5), [text]);
  assert.deepEqual(p.bubblePages(text, 0, 3), [text]);
  const eight = p.bubblePages(text, 8, 3);
  assert.ok(eight.length === 3 || eight.length === 4, "eight lines in a room of three: " + eight.length);
  assert.equal(bare(eight.join("")), bare(text));
  for (const page of eight) assert.ok(len(page) <= 1.1 * Math.floor((319 / 8) * 3));
  // A tiny room still gives pages of at least 16 characters.
  for (const page of p.bubblePages(text, 40, 1)) assert.ok(len(page) <= 17.6);
});

// sized: a document whose elements report the given sizes (jsdom lays nothing out).
function sized(html) {
  const dom = new JSDOM("<!doctype html>" + html);
  const win = dom.window;
  const doc = win.document;
  for (const el of doc.querySelectorAll("[data-h]")) {
    const h = Number(el.dataset.h);
    el.getBoundingClientRect = () => ({ top: 0, left: 0, right: 0, bottom: h, width: 0, height: h });
    Object.defineProperty(el, "clientHeight", { value: h });
  }
  return { win, doc };
}

test("bubbleRoom: the translation's lines and the lines that fit under the rest of the panel", () => {
  const { doc } = sized(
    '<style>.ko{line-height:20px}.gap{margin-top:5px;margin-bottom:5px}.abs{position:absolute}</style>' +
      '<div id="panel" data-h="300">' +
      '<header data-h="40"></header>' +
      '<section id="hist" data-h="500"></section>' +
      '<div class="abs" data-h="99"></div>' +
      '<div hidden data-h="99"></div>' +
      '<section id="area" style="padding-top:10px;padding-bottom:10px">' +
      '<div id="prev" class="gap" data-h="120"></div>' +
      '<div id="cur" data-h="100"><div class="en" data-h="20"></div><div class="ko" data-h="80"></div></div>' +
      '<div id="en-live" class="gap" data-h="20"></div>' +
      "</section></div>",
  );
  // room: 300 − 40 (header) − 20 (padding) − 10 (prev's margins) − 30 (en-live) = 200; furniture 100 − 80 = 20.
  assert.deepEqual(p.bubbleRoom(doc.getElementById("cur")), { lines: 4, fit: 9 });
});

test("bubbleRoom: no measure without the translation, a line height or a height", () => {
  const cases = [
    '<div><section><div id="cur" data-h="10"></div></section></div>',
    '<div><section><div id="cur" data-h="10"><div class="ko" style="line-height:20px" data-h="0"></div></div></section></div>',
    '<div><section><div id="cur" data-h="10"><div class="ko" data-h="40"></div></div></section></div>',
  ];
  for (const html of cases) assert.equal(p.bubbleRoom(sized(html).doc.getElementById("cur")), null, html);
});

test("capacity: two lines of characters at the font size, never under 16", () => {
  const { win, doc } = sized('<div id="cur" style="font-size:20px"></div><div id="plain"></div>');
  const cur = doc.getElementById("cur");
  Object.defineProperty(cur, "clientWidth", { value: 490 });
  assert.equal(p.capacity(cur), 2 * Math.floor(490 / (20 * 0.98)));
  assert.equal(p.capacity(cur, true), 2 * Math.floor(490 / 22));
  const plain = doc.getElementById("plain");
  Object.defineProperty(plain, "clientWidth", { value: 1000 });
  win.getComputedStyle = () => ({ fontSize: "" });
  assert.equal(p.capacity(plain), 2 * Math.floor(1000 / (28 * 0.98)));
  assert.equal(p.capacity(doc.createElement("div")), 16);
});
