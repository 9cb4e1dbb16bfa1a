// Industry terms in captions: not built yet; the page mounts the tips and hands its texts through, and the
// texts show as they came (no term is underlined, no tip opens).
"use strict";

function mountTermTips(meaning, on) {
  const hide = () => {};
  return Object.assign(hide, { hide }); // callable, or through its name
}

// withTerms: the text as `plain` draws it (its keywords marked, escaped); the terms are not underlined yet.
function withTerms(text, line, field, meanings, plain, inside) {
  const s = String(text == null ? "" : text);
  return typeof plain === "function" ? plain(s) : esc(s);
}

function termMarks(line, meanings) {
  return "";
}
