// The rehearsal window: its controller over a held command caller and a fake clock (request order, generations,
// the deadline, the two events), and the page itself in jsdom over a fake bridge (the setup form, three answers to
// the recap, a refusal that keeps it active, the ticker at the end of the five minutes).
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { loadPage, fakeBridge, settle, assetFetch, closePages } = require("../../testing/page.js");

test.after(closePages);  // the pages' tickers would keep the run alive

const page = loadPage("rehearsal.html", { through: "pages/rehearsal/rehearsal.js" });
const { rehearsalController, rehearsalError, rehearsalRefusal } = page.globals;

// held: a command caller whose calls wait until the test answers them: ok(i, value) / no(i, error).
function held() {
  const calls = [];
  const call = (name, args) =>
    new Promise((resolve, reject) => {
      calls.push({ name, args, resolve, reject });
    });
  return {
    calls,
    call,
    named: (name) => calls.filter((c) => c.name === name),
    async ok(i, value) {
      calls[i].resolve(value);
      await settle();
    },
    async no(i, error) {
      calls[i].reject(error);
      await settle();
    },
  };
}

function make(startAt = 1000) {
  const clock = { ms: startAt };
  const caller = held();
  const ctl = rehearsalController(caller.call, () => clock.ms, () => 5000);
  return { clock, caller, ctl };
}

const refusal = (code, id, generation) => JSON.stringify({ code, generation, id });
const result = (over = {}) => ({
  answers: [],
  feedback: [],
  generation: 1,
  id: 5000,
  questions: ["Q1?", "Q2?", "Q3?"],
  remaining: 299,
  ...over,
});

test("rehearsalError: the page's own key for each code, unavailable for anything else", () => {
  const codes = ["models-missing", "unsupported-language", "generation-failed", "malformed", "timeout", "expired",
    "model-busy", "model-unavailable", "desktop-only", "invalid-input", "stopped", "stale", "meeting-active"];
  for (const code of codes) assert.equal(rehearsalError(code), "rehearsal.errors." + code);
  for (const other of ["unavailable", "<b>boom</b>", "", null, undefined, "constructor", "Stale"]) {
    assert.equal(rehearsalError(other), "rehearsal.errors.unavailable", String(other));
  }
  assert.deepEqual(rehearsalRefusal(refusal("stale", 3, 0)), { code: "stale", generation: 0, id: 3 });
  assert.equal(rehearsalRefusal("the command rehearsal_start ended without an answer"), null);
  assert.equal(rehearsalRefusal(JSON.stringify({ code: 3 })), null);
});

test("waiting counts only for this id and generation while busy; a stop drops the late answer", async () => {
  const { caller, ctl } = make();
  ctl.start("  Budget review  ", "ko");
  assert.deepEqual(caller.calls[0].args, { id: 5000, scenario: "Budget review", language: "ko" });
  ctl.waiting({ id: 4999, generation: 1 });
  ctl.waiting({ id: 5000, generation: 2 });
  assert.equal(ctl.state.waiting, false);
  ctl.waiting({ id: 5000, generation: 1 });
  assert.equal(ctl.state.waiting, true);
  ctl.stop();
  assert.equal(ctl.state.waiting, false);
  ctl.waiting({ id: 5000, generation: 1 });
  assert.equal(ctl.state.waiting, false);
  await caller.ok(0, result());
  assert.equal(ctl.state.result, null);
  assert.equal(caller.named("rehearsal_stop").length, 1);
});

test("a blank answer is refused on the page; the next is sent and its waiting honoured", async () => {
  const { caller, ctl } = make();
  ctl.start("Budget", "en");
  await caller.ok(0, result());
  await ctl.answer(" \n\t ");
  assert.equal(ctl.state.error, "invalid-input");
  assert.equal(caller.calls.length, 1);
  await ctl.answer("x".repeat(3001));
  assert.equal(caller.calls.length, 1, "too long: refused on the page too");
  ctl.answer("  We need two weeks. ");
  assert.deepEqual(caller.calls[1].args, { id: 5000, answer: "We need two weeks." });
  ctl.waiting({ id: 5000, generation: 2 });
  assert.equal(ctl.state.waiting, true);
});

test("a refusal's generation for this id is taken; the next waiting must carry one more", async () => {
  const { caller, ctl } = make();
  ctl.start("Budget", "en");
  await caller.ok(0, result());
  ctl.answer("First");
  assert.equal(ctl.generation, 2);
  await caller.no(1, refusal("invalid-input", 5000, 1));
  assert.equal(ctl.generation, 1);
  assert.equal(ctl.state.active, true, "this code keeps the rehearsal");
  assert.equal(ctl.state.busy, false);
  ctl.answer("Again");
  ctl.waiting({ id: 5000, generation: 1 });
  assert.equal(ctl.state.waiting, false);
  ctl.waiting({ id: 5000, generation: 2 });
  assert.equal(ctl.state.waiting, true);
  await caller.no(2, refusal("malformed", 77, 9));
  assert.equal(ctl.generation, 2, "another id's generation is not taken");
  assert.equal(ctl.state.error, "malformed");
});

test("the suspension of this rehearsal ends it, and its late answer does not revive it", async () => {
  const { caller, ctl } = make();
  ctl.start("Budget", "en");
  ctl.suspended({ id: 1 });
  assert.equal(ctl.state.active, true, "another id is ignored");
  ctl.suspended({ id: 5000 });
  assert.deepEqual([ctl.state.active, ctl.state.busy, ctl.state.error], [false, false, "meeting-active"]);
  await caller.ok(0, result());
  assert.equal(ctl.state.result, null);
  assert.equal(caller.named("rehearsal_stop").length, 0, "the core ended it already");
});

test("stale, expired and meeting-active refusals end the rehearsal; later waiting is ignored", async () => {
  for (const code of ["stale", "expired", "meeting-active"]) {
    const { caller, ctl } = make();
    ctl.start("Budget", "en");
    await caller.no(0, refusal(code, 5000, 1));
    assert.equal(ctl.state.active, false, code);
    assert.equal(ctl.state.error, code);
    ctl.waiting({ id: 5000, generation: 1 });
    assert.equal(ctl.state.waiting, false, code);
  }
});

test("a stop then a new start: the old success is ignored and the new rejection shown", async () => {
  const { caller, ctl } = make();
  ctl.start("First", "en");
  ctl.stop();
  ctl.start("Second", "en");
  assert.equal(caller.named("rehearsal_start")[1].args.id, 5001, "a new id above the last");
  await caller.ok(0, result());
  assert.equal(ctl.state.result, null);
  assert.equal(ctl.state.busy, true);
  await caller.no(2, refusal("malformed", 5001, 1));
  assert.deepEqual([ctl.state.error, ctl.state.busy, ctl.state.active], ["malformed", false, true]);
  await caller.no(1, "late");
  assert.equal(ctl.state.error, "malformed", "the stop's own failure changes nothing");
});

test("the clock: one second left at 299,001 ms, none at 300,001; a later remaining never moves it", async () => {
  const { clock, caller, ctl } = make(0);
  ctl.start("Budget", "en");
  clock.ms = 100000;
  await caller.ok(0, result({ remaining: 300 }));
  clock.ms = 299001;
  assert.equal(ctl.secondsLeft(), 1);
  clock.ms = 300001;
  assert.equal(ctl.secondsLeft(), 0);

  const second = make(0);
  second.ctl.start("Budget", "en");
  second.clock.ms = 1000;
  await second.caller.ok(0, result({ remaining: 100 }));
  assert.equal(second.ctl.secondsLeft(), 100, "the core's remaining lowers it");
});

// pageWith: the page over a bridge answering get_settings, with a fake clock and ticker.
function pageWith(answers = {}, held = []) {
  const clock = { ms: 0, tick: null };
  const bridge = fakeBridge({ get_settings: { ui_pack: "en", settings: { ui_language: "en" } }, rehearsal_stop: null, ...answers }, { held });
  const p = loadPage("rehearsal.html", {
    bridge,
    prepare(window) {
      window.fetch = assetFetch;
      Object.defineProperty(window.performance, "now", { value: () => clock.ms });
      window.setInterval = (fn) => {
        clock.tick = fn;
        return 1;
      };
    },
  });
  const $ = (id) => p.document.getElementById(id);
  const shown = (id) => !$(id).hidden;
  const submit = (id) => $(id).dispatchEvent(new p.window.Event("submit", { cancelable: true }));
  return { p, bridge, clock, $, shown, submit };
}

test("the page: three answers with their feedback to the recap, every text plain", async () => {
  const feedback = (n) => ({ intentSummary: "<i>intent " + n + "</i>", missingOrUnclear: "gap " + n, suggestedWording: "say " + n });
  const answered = [];
  const { bridge, $, shown, submit } = pageWith(
    {
      rehearsal_start: (args) => result({ id: args.id, questions: ["<b>Q1</b>", "Q2", "Q3"] }),
      rehearsal_answer: (args) => {
        answered.push(args.answer);
        return result({ id: args.id, generation: answered.length + 1, answers: [...answered], questions: ["<b>Q1</b>", "Q2", "Q3"],
          feedback: answered.map((_, i) => feedback(i + 1)) });
      },
    }
  );
  await settle();
  assert.ok(shown("setup") && !shown("stop") && !shown("retry") && !shown("practice"));
  $("scenario").value = "A budget review";
  $("language").value = "ja";
  submit("setup");
  assert.equal($("status").textContent, "Loading the on-device model / preparing feedback…");
  await settle();
  const started = bridge.sent.find(([name]) => name === "rehearsal_start")[1];
  assert.deepEqual([started.scenario, started.language], ["A budget review", "ja"]);
  assert.ok(!shown("setup") && shown("practice") && shown("stop"));
  assert.equal($("question").textContent, "<b>Q1</b>", "a question is text, never markup");
  assert.equal($("progress").textContent, "Question 1 of 3");
  assert.equal($("timer").textContent, "299 seconds left", "the core's remaining");
  for (let i = 0; i < 3; i++) {
    $("answer").value = "Answer " + (i + 1);
    submit("answer-form");
    await settle();
    if (i < 2) {
      assert.ok(shown("next"), "the next button after feedback " + i);
      assert.ok($("answer").disabled);
      assert.match($("feedback").textContent, new RegExp("Intent communicated<i>intent " + (i + 1)));
      $("next").click();
      assert.equal($("progress").textContent, "Question " + (i + 2) + " of 3");
      assert.equal($("answer").value, "");
    }
  }
  assert.deepEqual(answered, ["Answer 1", "Answer 2", "Answer 3"]);
  assert.ok(shown("recap") && !shown("practice") && !shown("stop") && shown("retry"));
  assert.equal($("recap-items").children.length, 3);
  assert.equal($("recap-items").children[0].querySelector("h3").textContent, "<b>Q1</b>");
  assert.equal($("recap-items").querySelectorAll("b, i").length, 0);
  assert.ok(bridge.sent.some(([name]) => name === "rehearsal_stop"), "a complete rehearsal is stopped");
  $("retry").click();
  assert.ok(shown("setup") && !shown("recap"));
  assert.equal($("scenario").value, "A budget review", "the scenario stays for another try");
});

test("the page: a blank scenario is refused by the core and the rehearsal stays on with its clock", async () => {
  const { clock, $, shown, submit } = pageWith({
    rehearsal_start: (args) => Promise.reject(refusal("invalid-input", args.id, 1)),
  });
  await settle();
  $("scenario").value = "    ";
  submit("setup");
  await settle();
  assert.ok(!shown("setup") && shown("stop") && shown("retry"));
  assert.equal($("status").textContent, "Enter a scenario or answer within the length limit.");
  clock.ms = 299001;
  clock.tick();
  assert.equal($("timer").textContent, "1 seconds left");
  clock.ms = 300001;
  clock.tick();
  assert.equal($("status").textContent, "Five minutes have ended. Review your completed answers below, then start again.");
  assert.ok(!shown("stop") && shown("setup"));
});

test("the page: a suspension while asking shows its sentence and ends the rehearsal", async () => {
  const { bridge, $, shown, submit } = pageWith({}, ["rehearsal_start"]);
  await settle();
  $("scenario").value = "Budget";
  submit("setup");
  await settle();
  const id = bridge.sent.find(([name]) => name === "rehearsal_start")[1].id;
  bridge.fire("rehearsal-waiting", { id, generation: 1 });
  assert.equal($("status").textContent, "Waiting for other local work; retrying with longer pauses within this request’s time limit…");
  bridge.fire("rehearsal-suspended", { id });
  assert.equal($("status").textContent, "Rehearsal pauses when listening starts. End listening and its final notes, then choose Try again.");
  await bridge.answer("rehearsal_start", 0, result({ id }));
  assert.ok(shown("setup") && !shown("practice") && !shown("stop"), "the late questions do not revive it");
});

test("the page: a suspension once the questions came, before any feedback, shows no empty recap", async () => {
  const { bridge, $, shown, submit } = pageWith({ rehearsal_start: (args) => result({ id: args.id, questions: ["Q1", "Q2", "Q3"] }) });
  await settle();
  $("scenario").value = "Budget";
  submit("setup");
  await settle();
  assert.ok(shown("practice"));
  const id = bridge.sent.find(([name]) => name === "rehearsal_start")[1].id;
  bridge.fire("rehearsal-suspended", { id });
  assert.equal($("status").textContent, "Rehearsal pauses when listening starts. End listening and its final notes, then choose Try again.");
  assert.ok(!shown("practice") && !shown("recap") && shown("retry"), "the sentence and Try again, no heading over nothing");
});
