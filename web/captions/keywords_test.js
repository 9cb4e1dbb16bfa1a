// The user's alert words: the list as typed, which words a line says, and the line with them marked as text.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const { loadPage } = require("../testing/page.js");
const loaded = loadPage("index.html", { through: "captions/keywords.js" });
const { KEYWORDS_MOST, parseKeywords, findKeywords, markKeywords } = loaded.globals;
const { esc } = loaded.globals;


test("the list as typed", () => {
  const cases = [
    ["Tom, Acme", ["Tom", "Acme"]],
    ["  Tom \n\n Acme  \r\n Jin ", ["Tom", "Acme", "Jin"]],
    ["민수，지연、 Tom", ["민수", "지연", "Tom"]],
    ["Tom, tom, TOM, Acme, acme", ["Tom", "Acme"]],
    [",, ,\n , ", []],
    ["", []],
    [null, []],
    ["release plan, Q3 budget", ["release plan", "Q3 budget"]],
  ];
  for (const [text, want] of cases) assert.deepEqual(parseKeywords(text), want, JSON.stringify(text));
  const many = Array.from({ length: 60 }, (_, i) => "w" + i).join(",");
  assert.equal(parseKeywords(many).length, KEYWORDS_MOST);
  assert.deepEqual(parseKeywords(many).slice(-1), ["w49"]);
});

test("the words a line says, in the list's order", () => {
  const list = ["Acme", "Tom", "민수", "予算", "C++"];
  const cases = [
    [["Tom from acme called", "톰이 전화했어요"], ["Acme", "Tom"]],
    [["See you tomorrow", "Tomás and Atom"], []],
    [["", "민수씨 안녕하세요"], ["민수"]],
    [["来期の予算について"], ["予算"]],
    [["we ship C++ code"], ["C++"]],
    [["TOM."], ["Tom"]],
    ["just a text: Acme", ["Acme"]],
    [[null, undefined, 42], []],
    [[], []],
  ];
  for (const [texts, want] of cases) assert.deepEqual(findKeywords(list, texts), want, JSON.stringify(texts));
  assert.deepEqual(findKeywords(null, ["Tom"]), []);
  assert.deepEqual(findKeywords(["", "  "], ["Tom"]), []);
});

test("the line as text with its words marked", () => {
  const cases = [
    ["Tom met TOM", ["tom"], "<mark>Tom</mark> met <mark>TOM</mark>"],
    ["tomorrow, Tom", ["Tom"], "tomorrow, <mark>Tom</mark>"],
    ["민수씨가 왔어요", ["민수"], "<mark>민수</mark>씨가 왔어요"],
    ["the release plan is late", ["release", "release plan"], "the <mark>release plan</mark> is late"],
    ["a.b and axb", ["a.b"], "<mark>a.b</mark> and axb"],
    ['<img src=x onerror="go()"> Tom & co', ["Tom", "<img"], "<mark>&lt;img</mark> src=x onerror=&quot;go()&quot;&gt; <mark>Tom</mark> &amp; co"],
    ["no words", [], "no words"],
    ["<b>", null, "&lt;b&gt;"],
  ];
  for (const [text, list, want] of cases) assert.equal(markKeywords(text, list, esc), want, text);
});
