// The user's alert words: the list as typed, which of them a line says, and the line with them marked. A word
// is found whatever its case; in scripts written with spaces it must stand as a word of its own ("Tom" is not
// in "tomorrow"), with an ending of s, es, 's or ’s allowed ("budgets", "Acme's"), while a word holding Hangul,
// Han or kana may sit inside a longer word ("민수" in "민수씨"). Matching runs in the page, on lines held in memory.
"use strict";

const KEYWORDS_MOST = 50;

// parseKeywords: the words separated by commas (also full-width and ideographic) or line feeds, trimmed, inner
// white space as one space, each once whatever its case (the first spelling kept), at most 50.
function parseKeywords(text) {
  const out = [];
  const seen = new Set();
  for (const part of String(text == null ? "" : text).split(/[,\uFF0C\u3001\n]/)) {
    const word = part.trim().replace(/\s+/gu, " ");
    const key = word.toLocaleLowerCase();
    if (!word || seen.has(key)) continue;
    seen.add(key);
    out.push(word);
    if (out.length === KEYWORDS_MOST) break;
  }
  return out;
}

// A word with one of these is found inside longer words.
const KEYWORD_INSIDE = /[\p{Script=Hangul}\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}]/u;

// keywordPattern: a global, case-blind pattern that finds `word` as the rules above say (its parts escaped, any
// run of white space between them); null for an empty word.
function keywordPattern(word) {
  const w = String(word == null ? "" : word).trim();
  if (!w) return null;
  const body = w
    .split(/\s+/u)
    .map((part) => part.replace(/[.*+?^${}()|[\]\\\/]/g, "\\$&"))
    .join("\\s+");
  if (KEYWORD_INSIDE.test(w)) return new RegExp(body, "giu");
  return new RegExp("(?<![\\p{L}\\p{N}])" + body + "(?:s|es|'s|\u2019s)?(?![\\p{L}\\p{N}])", "giu");
}

// findKeywords: the words of `list` that the texts (a text or a list of texts; the empty ones left out) joined
// by line feeds say, in the list's order.
function findKeywords(list, texts) {
  const all = (Array.isArray(texts) ? texts : [texts]).filter((s) => typeof s === "string" && s).join("\n");
  if (!Array.isArray(list) || !all) return [];
  return list.filter((word) => {
    const pattern = keywordPattern(word);
    return !!pattern && ((pattern.lastIndex = 0), pattern.test(all));
  });
}

// markKeywords: the text as HTML (every part through `esc`) with each place that says a word of `list` in a
// `mark` of class "kw"; where two words overlap, the one that starts first (then the longer) is marked.
function markKeywords(text, list, esc) {
  const s = String(text == null ? "" : text);
  const words = Array.isArray(list) ? list : [];
  if (!s || !words.length) return esc(s);
  const found = [];
  for (const word of words) {
    const pattern = keywordPattern(word);
    if (!pattern) continue;
    for (const m of s.matchAll(pattern)) if (m[0]) found.push([m.index, m.index + m[0].length]);
  }
  found.sort((a, b) => a[0] - b[0] || b[1] - a[1]);
  let html = "";
  let at = 0;
  for (const [start, end] of found) {
    if (start < at) continue;
    html += esc(s.slice(at, start)) + '<mark class="kw">' + esc(s.slice(start, end)) + "</mark>";
    at = end;
  }
  return html + esc(s.slice(at));
}
