// The question dialog and toast: the markup (escaped, primary first, stacked beyond two), Tab and room
// arithmetic, and in a page: one dialog for two asks, Escape, Tab wrapping, Enter on the primary, and the
// window grown before showing and shrunk after answering.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const { loadPage, flush } = require("../testing/page.js");
const loaded = loadPage("index.html", { through: "shared/modal.js" });
const { modalHtml, modalTab, modalRoom } = loaded.globals;

const CHOICES = [
  { id: "end", label: "End <now>", style: "danger" },
  { id: "keep", label: "Keep", style: "" },
];

test("the modal's markup", () => {
  const two = new (require("jsdom").JSDOM)().window.document.createElement("div");
  two.innerHTML = modalHtml({ title: "<i>Title</i>", body: 'a <b>"body"</b> & more', choices: CHOICES });
  assert.equal(two.querySelector("h2#app-modal-title.app-modal-title").textContent, "<i>Title</i>");
  assert.equal(two.querySelector("p#app-modal-body").textContent, 'a <b>"body"</b> & more');
  assert.equal(two.querySelectorAll("i, b").length, 0);
  const buttons = Array.from(two.querySelectorAll("button"));
  assert.deepEqual(buttons.map((b) => [b.type, b.className, b.dataset.choice, b.textContent]), [
    ["button", "app-modal-btn danger", "end", "End <now>"],
    ["button", "app-modal-btn", "keep", "Keep"],
  ]);
  assert.equal(two.querySelector(".app-modal-btns").className, "app-modal-btns");
  two.innerHTML = modalHtml({ title: "T", choices: CHOICES.concat({ id: "x", label: "X", style: "primary" }) });
  assert.equal(two.querySelector("p"), null, "no body, no paragraph");
  assert.equal(two.querySelector(".app-modal-btns").className, "app-modal-btns stack");
});

test("Tab moves among the buttons and the room a window needs", () => {
  const tabs = [
    [0, 2, false, 1],
    [1, 2, false, 0],
    [0, 3, true, 2],
    [-1, 3, false, 0],
    [-1, 3, true, 2],
    [0, 0, false, -1],
  ];
  for (const [at, count, back, want] of tabs) assert.equal(modalTab(at, count, back), want, `${at} ${count} ${back}`);
  assert.equal(modalRoom(150, 120), 62);
  assert.equal(modalRoom(150, 520), 0);
  assert.equal(modalRoom(150.4, 92, 16), 91);
});

// askPage: a page with the modal script, dialogs that open and close as in a browser, and modals `height` px
// high in a window `inner` px high.
function askPage({ height = 150, inner = 600 } = {}) {
  const run = loadPage("setup.html", { through: "shared/modal.js", body: "", 
    prepare: (w) => {
      const proto = w.HTMLDialogElement.prototype;
      proto.showModal = function () {
        this.setAttribute("open", "");
      };
      proto.close = function () {
        if (!this.hasAttribute("open")) return;
        this.removeAttribute("open");
        this.dispatchEvent(new w.Event("close"));
      };
      proto.getBoundingClientRect = function () {
        return { height: this.hasAttribute("open") ? height : 0, width: 300, top: 0, left: 0, bottom: height, right: 300 };
      };
      Object.defineProperty(w, "innerHeight", { value: inner, configurable: true });
    },
  });
  const dialogs = () => run.document.querySelectorAll("dialog.app-modal");
  const key = (target, k, shift = false) =>
    target.dispatchEvent(new run.window.KeyboardEvent("keydown", { key: k, shiftKey: shift, bubbles: true, cancelable: true }));
  return { ...run, ask: run.global("appAsk"), dialogs, key };
}

test("one modal at a time, answered by a click, Escape, Tab and Enter", async () => {
  const run = askPage();
  const first = run.ask({ title: "End?", body: "<b>x</b>", choices: CHOICES, cancel: "keep" });
  assert.equal(run.dialogs().length, 1);
  const dialog = run.dialogs()[0];
  assert.equal(dialog.getAttribute("aria-labelledby"), "app-modal-title");
  assert.equal(dialog.getAttribute("aria-describedby"), "app-modal-body");
  assert.ok(dialog.hasAttribute("open"));
  const [primary, other] = dialog.querySelectorAll("button");
  assert.equal(run.document.activeElement, primary, "opens on the primary");
  other.focus();
  assert.equal(await run.ask({ title: "Again", choices: CHOICES, cancel: "second" }), "second", "a second ask answers at once");
  assert.equal(run.dialogs().length, 1);
  assert.equal(run.document.activeElement, other, "the open modal is brought forward on its focused button");
  other.click();
  assert.equal(await first, "keep");
  assert.equal(run.dialogs().length, 0, "the dialog is removed");

  const escaped = run.ask({ title: "End?", choices: CHOICES, cancel: "keep" });
  const cancel = new run.window.Event("cancel", { cancelable: true });
  run.dialogs()[0].dispatchEvent(cancel);
  assert.equal(cancel.defaultPrevented, true, "the dialog's own close is held back");
  assert.equal(await escaped, "keep");

  const tabbed = run.ask({ title: "End?", choices: CHOICES, cancel: "keep" });
  const buttons = run.dialogs()[0].querySelectorAll("button");
  run.key(run.document.activeElement, "Tab");
  assert.equal(run.document.activeElement, buttons[1]);
  run.key(run.document.activeElement, "Tab");
  assert.equal(run.document.activeElement, buttons[0], "two Tabs wrap back to the primary");
  run.key(run.document.activeElement, "Tab", true);
  assert.equal(run.document.activeElement, buttons[1], "Shift+Tab goes back");
  run.document.activeElement.blur();
  run.key(run.dialogs()[0], "Enter");
  assert.equal(await tabbed, "end", "Enter with nothing focused answers the primary");
  assert.deepEqual(run.errors, []);
});

test("a low window grows before the modal shows and shrinks after the answer", async () => {
  const run = askPage({ height: 150, inner: 120 });
  const calls = [];
  const room = (grows) => ({
    grow: (px) => {
      calls.push(["grow", px, run.dialogs()[0] ? run.dialogs()[0].hasAttribute("open") : false]);
      return grows instanceof Error ? Promise.reject(grows) : Promise.resolve(grows);
    },
    shrink: () => {
      calls.push(["shrink"]);
      return Promise.reject(new Error("shrink failed"));
    },
  });
  const asked = run.ask({ title: "End?", choices: CHOICES, cancel: "keep", room: room(true) });
  await flush();
  assert.deepEqual(calls, [["grow", 62, false]], "asked for 62 px before showing");
  assert.ok(run.dialogs()[0].hasAttribute("open"));
  assert.equal(run.dialogs()[0].getAttribute("style"), null, "the measuring styles are gone");
  run.dialogs()[0].querySelector("button").click();
  assert.equal(await asked, "end");
  assert.deepEqual(calls, [["grow", 62, false], ["shrink"]]);

  for (const refusal of [false, new Error("no room")]) {
    calls.length = 0;
    const refused = run.ask({ title: "End?", choices: CHOICES, cancel: "keep", room: room(refusal) });
    await flush();
    assert.ok(run.dialogs()[0].hasAttribute("open"), "a refused growth still shows the modal");
    run.dialogs()[0].querySelector("button").click();
    assert.equal(await refused, "end");
    assert.deepEqual(calls, [["grow", 62, false]], "and asks no shrink");
  }

  const tall = askPage({ height: 150, inner: 520 });
  let asks = 0;
  const shown = tall.ask({ title: "T", choices: CHOICES, cancel: "keep", room: { grow: () => asks++, shrink: () => asks++ } });
  tall.dialogs()[0].querySelector("button").click();
  await shown;
  assert.equal(asks, 0, "a tall window asks nothing");
});

test("the toast is one status element, reused", () => {
  const run = loadPage("setup.html", { through: "shared/modal.js", body: "" });
  const toast = run.global("appToast");
  const one = toast("<b>Saved</b>", { ms: 10 });
  const two = toast("Again", { ms: 10 });
  assert.equal(one, two);
  assert.equal(one.getAttribute("role"), "status");
  assert.equal(run.document.querySelectorAll(".app-toast").length, 1);
  assert.equal(one.textContent, "Again");
  assert.ok(one.classList.contains("on"));
});
