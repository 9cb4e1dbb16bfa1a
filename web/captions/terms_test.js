// Industry terms while their tips are not built: a caption with terms still shows all of its text, escaped,
// with its alert words marked.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const { loadPage } = require("../testing/page.js");
const loaded = loadPage("index.html", { through: "pages/index/caption-marks.js" });
const terms = loaded.globals;
const { markKeywords } = loaded.globals;
const marks = loaded.globals;
const { esc } = loaded.globals;


test("a line with terms keeps its text", () => {
  const line = { source: "the <b>EBITDA</b> for Acme", target: "Acme의 <b>EBITDA</b>", keywords: ["Acme"], jargon: [{ term: "EBITDA", said: "EBITDA", shown: "EBITDA" }] };
  const ctx = { esc, t: (k) => k, meanings: {}, withTerms: terms.withTerms, termMarks: terms.termMarks, markKeywords };
  assert.equal(marks.captionHtml(line.target, line, ctx), "<mark>Acme</mark>의 &lt;b&gt;EBITDA&lt;/b&gt;");
  assert.equal(marks.sourceHtml(line, ctx), "the &lt;b&gt;EBITDA&lt;/b&gt; for <mark>Acme</mark>");
  assert.equal(terms.withTerms("<x>", line, "shown", {}), "&lt;x&gt;", "escaped without a drawing of its own");
  assert.equal(terms.termMarks(line, {}), "");
  const hide = terms.mountTermTips(() => "", () => true);
  assert.doesNotThrow(() => (hide(), hide.hide()));
});
