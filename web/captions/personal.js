// Personal details in captions (names, numbers, addresses): with masking on, a detail in a caption's text is
// written as one token that paging never splits, U+E000, the detail's number in decimal digits, U+E001.
// Finding the details is not built yet: the view masks nothing, its text is only escaped, and a click shows
// nothing.
"use strict";

const PERSONAL_TOKEN = Object.freeze({ open: "\uE000", close: "\uE001" });

// personalToken: the token of detail number `n`.
function personalToken(n) {
  return PERSONAL_TOKEN.open + String(Math.max(0, Math.trunc(Number(n)) || 0)) + PERSONAL_TOKEN.close;
}

// personalTokens: the detail numbers of the tokens in `text`, in order.
function personalTokens(text) {
  const out = [];
  for (const m of String(text == null ? "" : text).matchAll(/\uE000(\d+)\uE001/g)) out.push(Number(m[1]));
  return out;
}

// personalView: the page's masking of personal details; `on` is false until details can be found.
function personalView(t, esc) {
  return {
    on: false,
    hide: (text) => String(text == null ? "" : text),
    html: (escaped) => String(escaped == null ? "" : escaped),
    text: (s) => esc(String(s == null ? "" : s)),
    bind: () => {},
  };
}

// personalMask: the text with every detail written "••••"; none are found yet.
function personalMask(text) {
  return String(text == null ? "" : text);
}
