// Personal details: the rules shared with the core, the token every caption block reads, and a window's view.
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const test = require("node:test");
const assert = require("../testing/assert.js");
const { loadPage } = require("../testing/page.js");
const loaded = loadPage("index.html", { through: "captions/bubbles.js" });
const { PERSONAL_TOKEN, PERSONAL_MASK, personalToken, personalTokens, personalView, personalMask, personalFind } = loaded.globals;

// The table the core's test reads too, by its path from the repository's root: a new case goes there.
const ROOT = path.join(__dirname, "..", "..");
const TABLE = JSON.parse(fs.readFileSync(path.join(ROOT, "app/privacy/testdata/personal_cases.json"), "utf8"));

test("a detail's token is U+E000, its number, U+E001", () => {
  assert.equal(PERSONAL_TOKEN.open, "\uE000");
  assert.equal(PERSONAL_TOKEN.close, "\uE001");
  const cases = [
    [0, "\uE0000\uE001"],
    [12, "\uE00012\uE001"],
    ["7", "\uE0007\uE001"],
    [-3, "\uE0000\uE001"],
    [2.9, "\uE0002\uE001"],
    [NaN, "\uE0000\uE001"],
  ];
  for (const [n, want] of cases) assert.equal(personalToken(n), want, String(n));
  assert.deepEqual(personalTokens("call " + personalToken(3) + " at " + personalToken(41) + " or \uE000x\uE001"), [3, 41]);
  assert.deepEqual(personalTokens(null), []);
});

test("the bubbles read a number's edge by the same characters", () => {
  const bubbles = loaded.globals;
  const chips = bubbles.numberChipsHtml;
  assert.equal(typeof chips, "function");
  const kw = (s) => s;
  const text = "call " + personalToken(103) + " at 3";
  assert.equal(chips(text, ["0"], kw), text, "the detail's number is no number of the caption");
});

test("with masking off, text shows as it came, escaped", () => {
  const esc = (s) => String(s).replace(/&/g, "&amp;").replace(/</g, "&lt;");
  const view = personalView((k) => k, esc);
  assert.equal(view.on, false);
  assert.equal(view.hide("Call 010-1234-5678"), "Call 010-1234-5678");
  assert.equal(view.text("<b>Kim</b>"), "&lt;b>Kim&lt;/b>");
  assert.equal(view.html("a &amp; b"), "a &amp; b");
  assert.doesNotThrow(() => view.bind(null));
  assert.equal(personalMask("Kim"), "Kim");
});

test("every case of the shared table is found and masked as the table says", () => {
  assert.ok(TABLE.cases.length >= 46);
  for (const c of TABLE.cases) {
    assert.equal(personalMask(c.text), c.masked, c.text);
    assert.deepEqual(personalFind(c.text).map((s) => [s.start, s.end, s.kind]), c.spans, c.text);
  }
  assert.deepEqual(personalFind(null), []);
  assert.equal(personalMask(undefined), "");
  assert.equal(PERSONAL_MASK, "\u2022\u2022\u2022\u2022");
});

// A run of thousands of groups is searched in windows of at most 19 digits.
test("a long run of single digits finds each card block", () => {
  const block = "4 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0";
  const spans = personalFind(Array(300).fill(block).join(" "));
  assert.equal(spans.length, 300);
  spans.forEach((s, k) => assert.deepEqual([s.start, s.end, s.kind], [38 * k, 38 * k + 37, "card"]));
});

const esc = (s) => String(s).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
const TEXTS = {
  "personal.show": "{what} hidden. Click to show it.",
  "personal.hide": "{what} shown. Click to hide it again.",
  "personal.kinds.phone": "Phone number",
  "personal.kinds.email": "Email address",
};
const tt = (key, values = {}) => (TEXTS[key] || key).replace(/\{(\w+)\}/g, (_, k) => values[k]);
const maskingView = () => {
  const view = personalView(tt, esc);
  view.on = true;
  return view;
};
const piiOf = (html) => {
  const box = loaded.document.createElement("div");
  box.innerHTML = html;
  return Array.from(box.querySelectorAll(".pii"));
};

test("a live view hides each detail as one token and draws it as a masked element", () => {
  const view = maskingView();
  const hidden = view.hide("Call 010 1234 5678 or mail kim@example.com");
  assert.equal(hidden, "Call " + personalToken(0) + " or mail " + personalToken(1));
  assert.equal(hidden.split(" ").length, 5);
  assert.equal(view.hide("again 010 1234 5678"), "again " + personalToken(0), "the same detail, the same token");
  const html = view.html(esc(hidden));
  const elements = piiOf(html);
  assert.equal(elements.length, 2);
  for (const el of elements) assert.equal(el.textContent, PERSONAL_MASK);
  assert.equal(elements[0].getAttribute("title"), "Phone number hidden. Click to show it.");
  assert.equal(elements[1].getAttribute("aria-label"), "Email address hidden. Click to show it.");
  assert.equal(elements[0].getAttribute("role"), "button");
  assert.equal(elements[0].getAttribute("tabindex"), "0");
  assert.ok(!/1234|kim/.test(html), html);

  view.toggle(0);
  const open = piiOf(view.html(esc(hidden)))[0];
  assert.equal(open.className, "pii shown");
  assert.equal(open.textContent, "010 1234 5678");
  assert.equal(open.getAttribute("title"), "Phone number shown. Click to hide it again.");
  view.toggle(0);
  assert.equal(piiOf(view.html(esc(hidden)))[0].className, "pii");
  assert.equal(view.span(7), PERSONAL_MASK, "a number the view does not hold");
});

test("an ampersand before an address stays outside it and everything is escaped", () => {
  const view = maskingView();
  const html = view.text("Tom&kim@example.com <b>");
  assert.ok(html.startsWith("Tom&amp;<span class=\"pii\""), html);
  assert.ok(html.endsWith("</span> &lt;b&gt;"), html);
  view.toggle(0);
  assert.equal(piiOf(view.text("Tom&kim@example.com"))[0].textContent, "kim@example.com");
});

test("a cut token leaves no marker and a forged token is no detail", () => {
  const view = maskingView();
  const hidden = view.hide("call 555-123-4567");
  const cut = view.html(esc(hidden.slice(0, -1)));
  assert.equal(cut, "call 0");
  assert.ok(!/[\uE000\uE001]/.test(cut));
  const forged = view.hide("fake \uE0000\uE001 here");
  assert.equal(forged, "fake 0 here");
  assert.deepEqual(piiOf(view.html(esc(forged))), []);
  const off = personalView(tt, esc);
  assert.equal(off.hide("fake \uE0000\uE001"), "fake 0", "markers go with masking off too");
});

test("bind shows a detail on a click everywhere in its root and hides it on Enter, the focus kept", () => {
  const view = maskingView();
  const doc = loaded.document;
  const root = doc.createElement("div");
  doc.body.append(root);
  const line = view.text("call 555-123-4567 or 555-123-4567");
  root.innerHTML = "<p>" + line + "</p><p>" + view.text("555-123-4567 again") + "</p>";
  let bubbled = 0;
  root.addEventListener("click", () => bubbled++);
  view.bind(root);
  view.bind(root); // bound once
  root.querySelector(".pii").dispatchEvent(new loaded.window.MouseEvent("click", { bubbles: true, cancelable: true }));
  const shown = Array.from(root.querySelectorAll(".pii"));
  assert.equal(shown.length, 3);
  for (const el of shown) {
    assert.equal(el.className, "pii shown");
    assert.equal(el.textContent, "555-123-4567");
  }
  assert.equal(bubbled, 0, "the click stops at the detail");
  const key = new loaded.window.KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true });
  shown[2].focus();
  shown[2].dispatchEvent(key);
  assert.ok(key.defaultPrevented);
  const hidden = Array.from(root.querySelectorAll(".pii"));
  for (const el of hidden) assert.equal(el.textContent, PERSONAL_MASK);
  assert.equal(doc.activeElement, hidden[2], "the focus stays on the detail acted on");
  root.remove();
});
