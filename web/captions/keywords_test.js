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
    [" Acme, budget ,,\n예산， Budget、締め切り ", ["Acme", "budget", "예산", "締め切り"]],
    ["net   interest \t income", ["net interest income"]],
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
    [["Tom's car and Acme’s team"], ["Acme", "Tom"]],
    [["two Acmes"], ["Acme"]],
  ];
  for (const [texts, want] of cases) assert.deepEqual(findKeywords(list, texts), want, JSON.stringify(texts));
  // The line's source and translation, each word as it stands (endings, Korean particles, pattern characters).
  const spoken = [
    [["budget", "Acme", "예산"], ["We need to cut the BUDGET.", "예산을 줄여야 해요."], ["budget", "예산"]],
    [["budget", "Acme", "예산"], ["", "예산이 필요해요"], ["예산"]],
    [["budget", "Acme", "예산"], ["Two budgets from Acme's team."], ["budget", "Acme"]],
    [["art"], ["Let's start."], []],
    [["deadline"], ["The deadlines moved."], ["deadline"]],
    [["deadline"], ["deadlinesx"], []],
    [["net interest income"], ["our net  interest\nincome"], ["net interest income"]],
    [["Q3 (draft)"], ["the Q3 (draft) plan"], ["Q3 (draft)"]],
    [["Q3 (draft)"], ["the Q3 draft plan"], []],
    [["a-b", "x/y"], ["a-b and x/y"], ["a-b", "x/y"]],
  ];
  for (const [words, texts, want] of spoken) assert.deepEqual(findKeywords(words, texts), want, JSON.stringify(texts));
  assert.deepEqual(findKeywords(null, ["Tom"]), []);
  assert.deepEqual(findKeywords(["", "  "], ["Tom"]), []);
});

test("the line as text with its words marked", () => {
  const cases = [
    ["Tom met TOM", ["tom"], "<m>Tom</m> met <m>TOM</m>"],
    ["tomorrow, Tom", ["Tom"], "tomorrow, <m>Tom</m>"],
    ["민수씨가 왔어요", ["민수"], "<m>민수</m>씨가 왔어요"],
    ["the release plan is late", ["release", "release plan"], "the <m>release plan</m> is late"],
    ["a.b and axb", ["a.b"], "<m>a.b</m> and axb"],
    ['<img src=x onerror="go()"> Tom & co', ["Tom", "<img"], "<m>&lt;img</m> src=x onerror=&quot;go()&quot;&gt; <m>Tom</m> &amp; co"],
    ["Budget <b> & budgets", ["budget"], "<m>Budget</m> &lt;b&gt; &amp; <m>budgets</m>"],
    ["예산이 늘었어요", ["예산"], "<m>예산</m>이 늘었어요"],
    ["net interest income", ["interest", "net interest income"], "<m>net interest income</m>"],
    ["", ["Tom"], ""],
    ["no words", [], "no words"],
    ["<b>", null, "&lt;b&gt;"],
  ];
  const marked = (html) => html.replace(/<m>/g, '<mark class="kw">').replace(/<\/m>/g, "</mark>");
  for (const [text, list, want] of cases) assert.equal(markKeywords(text, list, esc), marked(want), text);
});
