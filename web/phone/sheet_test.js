// The modal bottom sheet: Escape closes it, Tab stays inside it, the focus goes back where it was.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const { loadPage } = require("../testing/page.js");


test("the sheet takes the focus, keeps Tab inside, closes on Escape and gives the focus back", () => {
  const run = loadPage("setup.html", { through: "phone/sheet.js", body: "",  body: '<button id="out">out</button>' });
  const doc = run.document;
  const content = doc.createElement("div");
  content.innerHTML = '<button id="a">a</button><button id="b" disabled>b</button><button id="c">c</button>';
  let closed = 0;
  const sheet = run.window.phoneSheet(content, "Models", { onClose: () => closed++ });
  assert.equal(sheet.el.firstChild.className, "sheet-handle");
  assert.equal(sheet.el.getAttribute("aria-label"), "Models");
  assert.equal(sheet.isOpen(), false);
  doc.getElementById("out").focus();
  sheet.open();
  assert.equal(sheet.isOpen(), true);
  const key = (k, shift = false) => doc.activeElement.dispatchEvent(new run.window.KeyboardEvent("keydown", { key: k, shiftKey: shift, bubbles: true, cancelable: true }));
  assert.equal(doc.activeElement, sheet.el);
  assert.equal(key("Tab"), false);
  assert.equal(doc.activeElement.id, "a", "Tab from the sheet goes to its first control");
  doc.getElementById("c").focus();
  assert.equal(key("Tab"), false);
  assert.equal(doc.activeElement.id, "a", "Tab from the last wraps to the first, past the disabled one");
  key("Tab", true);
  assert.equal(doc.activeElement.id, "c");
  key("Escape");
  assert.equal(sheet.isOpen(), false);
  assert.equal(closed, 1);
  assert.equal(doc.activeElement.id, "out");
  // Keys after closing are the page's again.
  assert.equal(key("Tab"), true);
  assert.deepEqual(run.errors, []);
});
