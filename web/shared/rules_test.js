// The rules over the settings record, one table: each row a settings record and what every rule says of it.
// The rows are the cases of the copies the rules replaced (the captions' and the settings window's same-language
// rule, the preview's and the settings window's room view, the mode switch's chosen same-language captions).
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const { loadPage } = require("../testing/page.js");
const rules = loadPage("index.html", { through: "shared/rules.js" }).globals;

const RULES = ["watching", "talk", "meeting", "roomView", "sameLanguageChosen", "sameLanguage"];

test("each rule over a table of settings records", () => {
  // settings record, then the rules that hold for it (every other rule does not)
  const cases = [
    [{ caption_language: "same", profile: "meeting" }, ["meeting", "sameLanguageChosen", "sameLanguage"]],
    [{ caption_language: "same" }, ["sameLanguageChosen", "sameLanguage"]],
    [{ caption_language: "same", profile: "viewing" }, ["watching", "sameLanguageChosen", "sameLanguage"]],
    // a talk is always interpreted: the choice stays saved and shown, the captions are translated
    [{ caption_language: "same", profile: "talk" }, ["talk", "sameLanguageChosen"]],
    [{ caption_language: "translated", profile: "talk" }, ["talk"]],
    [{ caption_language: "ko", profile: "meeting" }, ["meeting"]],
    [{ profile: "meeting", mode: "room", room_view: true }, ["meeting", "roomView"]],
    [{ profile: "meeting", mode: "room", room_view: false }, ["meeting"]],
    [{ profile: "meeting", mode: "online", room_view: true }, ["meeting"]],
    [{ profile: "talk", mode: "room", room_view: true }, ["talk"]],
    [{ profile: "viewing", mode: "room", room_view: true }, ["watching", "roomView"]],
    [{ mode: "room", room_view: 1 }, ["roomView"]],
    [{ profile: "viewing" }, ["watching"]],
    [{}, []],
    [null, []],
    [undefined, []],
  ];
  for (const [settings, holding] of cases) {
    const said = RULES.filter((name) => rules[name](settings) === true);
    assert.deepEqual(said, holding, JSON.stringify(settings));
    for (const name of RULES) assert.equal(typeof rules[name](settings), "boolean", name + " " + JSON.stringify(settings));
  }
});
