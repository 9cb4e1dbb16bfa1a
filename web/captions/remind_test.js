// The reminder to tell everyone: when a session shows it, and its life on a hand-run clock.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const { JSDOM } = require("jsdom");
const { loadPage } = require("../testing/page.js");
const loaded = loadPage("index.html", { through: "captions/remind.js" });
const r = loaded.globals;

// clock: timer functions run by hand; `at(ms)` moves to that time.
function clock() {
  let now = 0;
  let next = 1;
  const due = new Map();
  return {
    setTimeout: (fn, ms) => (due.set(next, { fn, when: now + ms }), next++),
    clearTimeout: (id) => due.delete(id),
    at(ms) {
      for (;;) {
        const [id, timer] = [...due].filter(([, x]) => x.when <= ms).sort((a, b) => a[1].when - b[1].when)[0] || [];
        if (!timer) break;
        due.delete(id);
        now = timer.when;
        timer.fn();
      }
      now = ms;
    },
  };
}

function line() {
  const dom = new JSDOM('<!doctype html><button id="remind" class="remind" hidden></button>');
  return dom.window.document.getElementById("remind");
}

const state = (el) => (el.hidden ? "hidden" : el.classList.contains("gone") ? "fading" : "showing");

test("who is reminded", () => {
  const cases = [
    [{ all_party_consent: true, profile: "meeting" }, true],
    [{ all_party_consent: true }, true],
    [{ all_party_consent: true, profile: "talk" }, true],
    [{ profile: "meeting" }, false],
    [{ all_party_consent: true, profile: "viewing" }, false],
    [null, false],
  ];
  for (const [settings, on] of cases) assert.equal(r.remindsAtStart(settings), on, JSON.stringify(settings));
});

test("the line shows, fades and hides on time", () => {
  const el = line();
  const timers = clock();
  const t = (key) => (key === "captions.remind_tell" ? "모두에게 Tavro가 자막을 만든다고 알려 주십시오" : key);
  assert.equal(r.remindAtStart(el, { all_party_consent: true }, t, { timers }), true);
  assert.equal(el.textContent, "모두에게 Tavro가 자막을 만든다고 알려 주십시오");
  timers.at(3999);
  assert.equal(state(el), "showing");
  timers.at(4000);
  assert.equal(state(el), "fading");
  timers.at(4299);
  assert.equal(state(el), "fading");
  timers.at(4300);
  assert.equal(state(el), "hidden");
  assert.ok(!el.classList.contains("gone"));
  timers.at(64300);
  assert.equal(state(el), "hidden");
});

test("a tap hides it at once; showing again restarts the time", () => {
  const el = line();
  const timers = clock();
  r.showReminder(el, "Tell them", { timers });
  timers.at(1000);
  el.click();
  assert.equal(state(el), "hidden");
  timers.at(10000);
  assert.equal(state(el), "hidden", "no timer shows it again");

  r.showReminder(el, "Tell them", { timers });
  timers.at(13000);
  r.showReminder(el, "Tell them", { timers });
  timers.at(16000);
  assert.equal(state(el), "showing");
  timers.at(17299);
  assert.equal(state(el), "fading");
  timers.at(17300);
  assert.equal(state(el), "hidden");
});

test("with the setting off the line stays hidden; no line is harmless", () => {
  const el = line();
  assert.equal(r.remindAtStart(el, { profile: "meeting" }, (k) => k, { timers: clock() }), false);
  assert.equal(el.hidden, true);
  r.showReminder(null, "x");
});
