// The user's alert words: the list as typed, which of them a line says, and the line with them marked. A word
// is found whatever its case; in scripts written with spaces it must stand as a word of its own ("Tom" is not
// in "tomorrow"), while in Chinese, Japanese, Korean and Thai text it may lean on what follows or leads ("민수"
// in "민수씨").
"use strict";

const KEYWORDS_MOST = 50;

// parseKeywords: the words separated by commas (also full-width and ideographic) or new lines, trimmed, each
// once whatever its case, at most 50.
function parseKeywords(text) {
  const out = [];
  const seen = new Set();
  for (const part of String(text == null ? "" : text).split(/[,\uFF0C\u3001\r\n]+/)) {
    const word = part.trim();
    const key = word.toLowerCase();
    if (!word || seen.has(key)) continue;
    seen.add(key);
    out.push(word);
    if (out.length === KEYWORDS_MOST) break;
  }
  return out;
}

// A letter or digit of a script that separates its words with spaces.
const KEYWORD_SPACED = "(?:(?![\\p{Script=Han}\\p{Script=Hiragana}\\p{Script=Katakana}\\p{Script=Hangul}\\p{Script=Thai}])[\\p{L}\\p{N}])";

// keywordPattern: a global, case-blind pattern that finds `word` as the rules above say; null for an empty word.
function keywordPattern(word) {
  const w = String(word == null ? "" : word).trim();
  if (!w) return null;
  const body = w.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  const spaced = new RegExp("^" + KEYWORD_SPACED + "$", "u");
  const chars = Array.from(w);
  const before = spaced.test(chars[0]) ? "(?<!" + KEYWORD_SPACED + ")" : "";
  const after = spaced.test(chars[chars.length - 1]) ? "(?!" + KEYWORD_SPACED + ")" : "";
  return new RegExp(before + body + after, "giu");
}

// findKeywords: the words of `list` that any of `texts` (a text or a list of texts) says, in the list's order.
function findKeywords(list, texts) {
  const all = (Array.isArray(texts) ? texts : [texts]).filter((s) => typeof s === "string" && s);
  if (!Array.isArray(list) || !all.length) return [];
  return list.filter((word) => {
    const pattern = keywordPattern(word);
    return !!pattern && all.some((s) => ((pattern.lastIndex = 0), pattern.test(s)));
  });
}

// markKeywords: the text as HTML (every part through `esc`) with each place that says a word of `list` in a
// `mark`; where two words overlap, the one that starts first (then the longer) is marked.
function markKeywords(text, list, esc) {
  const s = String(text == null ? "" : text);
  const found = [];
  for (const word of Array.isArray(list) ? list : []) {
    const pattern = keywordPattern(word);
    if (!pattern) continue;
    for (const m of s.matchAll(pattern)) if (m[0]) found.push([m.index, m.index + m[0].length]);
  }
  found.sort((a, b) => a[0] - b[0] || b[1] - a[1]);
  let html = "";
  let at = 0;
  for (const [start, end] of found) {
    if (start < at) continue;
    html += esc(s.slice(at, start)) + "<mark>" + esc(s.slice(start, end)) + "</mark>";
    at = end;
  }
  return html + esc(s.slice(at));
}
