// Telling speakers apart: consent, the naming card with its shortened names, turning voices off and the voice
// buttons of the speaker chips.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const fs = require("node:fs");
const path = require("node:path");
const { JSDOM } = require("jsdom");
const { loadPage } = require("../testing/page.js");
const loaded = loadPage("index.html", { through: "captions/speakers.js" });
const sp = loaded.globals;

const t = (key, v) => key + (v ? " " + JSON.stringify(v) : "");
const tick = () => new Promise((resolve) => setImmediate(resolve));
const INDEX = fs.readFileSync(path.join(__dirname, "..", "index.html"), "utf8");

function setup(answers = {}) {
  const dom = new JSDOM(INDEX);
  const doc = dom.window.document;
  const sent = [];
  const shown = [];
  let forgot = 0;
  const invoke = (name, args) => {
    sent.push([name, args]);
    return name in answers ? answers[name](args) : Promise.resolve(null);
  };
  const s = sp.mountSpeakers(doc, { t, invoke, nameOf: (n) => "Speaker " + n, showName: (n, name) => shown.push([n, name]), forget: () => forgot++ });
  return { doc, s, sent, shown, forgot: () => forgot, el: (id) => doc.getElementById(id), key: (node, key) => node.dispatchEvent(new dom.window.KeyboardEvent("keydown", { key, bubbles: true })) };
}

test("a suggested name loses its trailing parenthesis", () => {
  const cases = [["Mina (Sales)", "Mina"], ["Mina", "Mina"], ["  Jo Park (PM) ", "Jo Park"], ["(Guest)", "(Guest)"], ["A (b) c", "A (b) c"], [null, ""]];
  for (const [input, want] of cases) assert.equal(sp.namingShort(input), want, String(input));
});

test("consent turns voices on with or without names, and no turns them off", () => {
  const { s, sent, el } = setup();
  s.offer();
  assert.equal(el("consent").hidden, false);
  assert.equal(el("voices").hidden, false);
  el("consent-names").checked = false;
  el("consent-yes").click();
  assert.equal(el("consent").hidden, true);
  assert.deepEqual(sent.pop(), ["set_consent", { voices: true, names: false }]);
  assert.equal(el("voices").classList.contains("on"), true);
  assert.equal(el("voices").title, "captions.voices_off");
  el("voices").click();
  assert.deepEqual(sent.pop(), ["set_consent", { voices: false, names: false }]);
  assert.equal(el("voices").title, "captions.voices");
  el("voices").click();
  assert.equal(el("consent").hidden, false, "off, the tool asks again");
  el("consent-names").checked = true;
  el("consent-no").click();
  assert.deepEqual(sent.pop(), ["set_consent", { voices: false, names: false }]);
});

test("the naming card confirms the shortened name, another typed one, or declines", () => {
  const { s, sent, shown, el, key } = setup();
  s.suggest({ speaker: 2, name: "Mina (Sales)" });
  assert.equal(el("naming").hidden, true, "no card before voices are on");
  s.agreed();
  s.suggest({ speaker: 2, name: "<img src=x onerror=alert(1)> (Sales)" });
  assert.equal(el("naming-text").textContent, 'captions.naming.ask {"name":"<img src=x onerror=alert(1)>","speaker":"Speaker 2"}');
  assert.equal(el("naming-text").children.length, 0, "the name is text");
  s.suggest({ speaker: 2, name: "Mina (Sales)" });
  assert.equal(el("naming").hidden, false);
  assert.equal(el("naming-input").hidden, true);
  el("naming-yes").click();
  assert.deepEqual(sent.pop(), ["name_speaker", { speaker: 2, name: "Mina" }]);
  assert.deepEqual(shown.pop(), [2, "Mina"]);
  assert.equal(el("naming").hidden, true);
  assert.equal(s.suggestion(), null);

  s.suggest({ speaker: 3, name: "Jo" });
  el("naming-other").click();
  assert.equal(el("naming-input").hidden, false);
  el("naming-input").value = "   ";
  key(el("naming-input"), "Enter");
  assert.equal(el("naming").hidden, false, "an empty name confirms nothing");
  el("naming-input").value = " Joanna ";
  key(el("naming-input"), "Enter");
  assert.deepEqual(sent.pop(), ["name_speaker", { speaker: 3, name: "Joanna" }]);
  assert.deepEqual(shown.pop(), [3, "Joanna"]);

  s.suggest({ speaker: 4, name: "Kim" });
  el("naming-no").click();
  assert.deepEqual(sent.pop(), ["name_speaker", { speaker: 4, name: null }]);
  assert.equal(shown.length, 0);

  s.suggest({ speaker: 5, name: "Lee" });
  s.closeSuggestion(6);
  assert.equal(el("naming").hidden, false, "a rename of another speaker leaves the question");
  s.closeSuggestion(5);
  assert.equal(el("naming").hidden, true);
});

test("voices off drops the suggestion, the chip and everything the window holds of speakers", () => {
  const { s, el, forgot } = setup();
  s.agreed();
  s.suggest({ speaker: 2, name: "Mina" });
  el("chip").hidden = false;
  s.set(false, false);
  assert.equal(el("naming").hidden, true);
  assert.equal(el("chip").hidden, true);
  assert.equal(forgot(), 1);
  assert.equal(s.suggestion(), null);
});

test("speaker chips become voice buttons and take the new voice's name", async () => {
  let fail = false;
  const { doc, s, sent, key } = setup({ next_speaker_voice: () => (fail ? Promise.reject(new Error("no")) : Promise.resolve("Yuna")) });
  doc.body.insertAdjacentHTML("beforeend", '<div id="hist"><span class="chip" data-s="2"></span><span class="chip" data-s="2"></span><span class="chip" data-s="3"></span></div>');
  const chips = [...doc.querySelectorAll("#hist .chip")];
  chips[0].click();
  assert.equal(sent.length, 0, "plain labels until the run offers voices");
  s.voiceButtons(true);
  assert.deepEqual([chips[0].getAttribute("role"), chips[0].getAttribute("tabindex"), chips[0].title], ["button", "0", "captions.speakers.voice_change"]);
  key(chips[1], "Enter");
  await tick();
  assert.deepEqual(sent.pop(), ["next_speaker_voice", { speaker: 2 }]);
  assert.equal(chips[0].title, 'captions.speakers.voice {"speaker":"Speaker 2","voice":"Yuna"}');
  assert.equal(chips[2].title, "captions.speakers.voice_change");
  fail = true;
  chips[2].click();
  await tick();
  assert.equal(chips[2].title, "captions.speakers.voice_change", "a failure changes nothing");
  s.voiceButtons(false);
  assert.equal(chips[0].hasAttribute("role"), false);
});

test("a merge moves the open question to the kept label, or ends it when that one has a name", () => {
  const { s, el } = setup();
  s.agreed();
  s.suggest({ speaker: 3, name: "Jo" });
  s.afterMerge([[3, 1]], new loaded.window.Map()); // the page's own Map, as the page passes it
  assert.deepEqual(s.suggestion(), { speaker: 1, name: "Jo" });
  assert.equal(el("naming-text").textContent, 'captions.naming.ask {"name":"Jo","speaker":"Speaker 1"}');
  s.afterMerge([[1, 2]], new loaded.window.Map([[2, "Mina"]]));
  assert.equal(s.suggestion(), null);
  assert.equal(el("naming").hidden, true);
});
