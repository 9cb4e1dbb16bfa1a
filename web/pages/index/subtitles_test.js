// The kept-subtitles card: its sentences for failures, its markup by state, and the tool and card driven with a
// stubbed bridge: asking first, keeping with the count, stopping, failures and the events it follows.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { loadPage, flush } = require("../../testing/page.js");
const loaded = loadPage("index.html", { through: "pages/index/subtitles.js" });
const { subtitlesError, subtitlesHtml, mountSubtitles, esc } = loaded.globals;
const doc = loaded.window.document;

const t = (key, values) => key + (values ? " " + JSON.stringify(values) : "");

test("the failure sentences", () => {
  const cases = [
    ["disk-full", "captions.subtitles.disk_full"],
    ["no-session", "captions.subtitles.no_session"],
    ["not-viewing", "captions.subtitles.not_viewing"],
    ["io: denied", 'captions.subtitles.failed {"error":"io: denied"}'],
    [{ message: "disk-full" }, "captions.subtitles.disk_full"],
    ["constructor", 'captions.subtitles.failed {"error":"constructor"}'],
  ];
  for (const [error, want] of cases) assert.equal(subtitlesError(error, t), want, JSON.stringify(error));
});

test("the card by state: error, keeping, asking, nothing", () => {
  const marks = (html) => Array.from(html.matchAll(/data-act="([a-z-]+)"/g), (m) => m[1]);
  assert.deepEqual(marks(subtitlesHtml({ error: "disk-full" }, false, t, esc)), ["close"]);
  assert.match(subtitlesHtml({ error: "disk-full" }, false, t, esc), /captions\.subtitles\.disk_full/);
  const on = subtitlesHtml({ on: true, original: true, cues: 3, dir: "/home/u/<notes>" }, false, t, esc);
  assert.deepEqual(marks(on), ["original", "stop", "folder"]);
  assert.match(on, /data-act="original" checked/);
  assert.match(on, /captions\.subtitles\.on · captions\.subtitles\.count \{&quot;count&quot;:3\}/);
  assert.match(on, /title="[^"]*\n\/home\/u\/&lt;notes&gt;"/, "the folder in the tooltip, escaped");
  const asking = subtitlesHtml({ on: false, dir: "/n", mask: true }, true, t, esc);
  assert.deepEqual(marks(asking), ["ask-original", "go", "cancel"]);
  assert.doesNotMatch(asking, /checked/);
  assert.match(asking, /captions\.subtitles\.masked/);
  assert.match(asking, /captions\.subtitles\.rights/);
  assert.doesNotMatch(subtitlesHtml({ on: false, dir: "/n", mask: false }, true, t, esc), /masked/);
  assert.equal(subtitlesHtml({ on: false }, false, t, esc), "");
  assert.equal(subtitlesHtml(null, false, t, esc), "");
  assert.deepEqual(marks(subtitlesHtml({ error: "x", on: false }, true, t, esc)), ["ask-original", "go", "cancel"]);
});

function mounted(answers = {}) {
  const card = doc.createElement("section");
  const tool = doc.createElement("button");
  doc.body.append(card, tool);
  const sent = [];
  const listeners = {};
  const said = [];
  const states = [];
  const invoke = (name, args) => {
    sent.push([name, args]);
    const a = answers[name];
    if (typeof a === "function") return Promise.resolve().then(() => a(args));
    if (a instanceof Error) return Promise.reject(a.message);
    return a === undefined ? Promise.reject("not found") : Promise.resolve(a);
  };
  const listen = (name, fn) => {
    listeners[name] = fn;
    return Promise.resolve(() => {});
  };
  const handle = mountSubtitles(card, tool, { t, esc, invoke, listen, say: (s) => said.push(s), changed: (s) => states.push(s) });
  const click = async (mark) => {
    card.querySelector(`[data-act="${mark}"]`).click();
    await flush();
  };
  return { card, tool, sent, said, states, handle, click, fire: (name, payload) => listeners[name]({ payload }) };
}

const STATUS = { on: false, original: false, cues: 0, error: null, dir: "/notes", mask: false };

test("the tool asks first, go keeps with the original choice, the count follows the lines", async () => {
  let cues = 2;
  let on = false;
  const s = mounted({
    subtitles_status: () => Object.assign({}, STATUS, { cues, on }),
    subtitles_set: (a) => {
      on = a.on;
      return { on: a.on, original: a.original, cues, error: null };
    },
  });
  await flush();
  assert.equal(s.card.hidden, true, "closed at start");
  assert.equal(s.tool.getAttribute("aria-pressed"), "false");
  assert.equal(s.tool.title, "captions.subtitles.tool");
  s.tool.click();
  assert.equal(s.card.hidden, false);
  assert.ok(s.card.querySelector('[data-act="go"]'));
  s.card.querySelector('[data-act="ask-original"]').checked = true;
  await s.click("go");
  assert.deepEqual(s.sent.at(-1), ["subtitles_set", { on: true, original: true }]);
  assert.equal(s.tool.getAttribute("aria-pressed"), "true");
  assert.equal(s.tool.title, "captions.subtitles.tool_on");
  assert.match(s.card.textContent, /count \{"count":2\}/);
  assert.equal(s.states.at(-1).on, true, "the page hears keeping is on");
  cues = 3;
  s.fire("engine", { kind: "line", id: 9 });
  await flush();
  assert.match(s.card.textContent, /count \{"count":3\}/);
  const asked = s.sent.filter(([n]) => n === "subtitles_status").length;
  s.fire("engine", { kind: "state", state: "listening" });
  await flush();
  assert.equal(s.sent.filter(([n]) => n === "subtitles_status").length, asked, "only lines ask again");
  const box = s.card.querySelector('[data-act="original"]');
  box.checked = false;
  box.dispatchEvent(new loaded.window.Event("change", { bubbles: true }));
  await flush();
  assert.deepEqual(s.sent.at(-1), ["subtitles_set", { on: true, original: false }]);
  await s.click("folder");
  assert.deepEqual(s.sent.at(-1), ["saved_notes_open_folder", {}]);
});

test("stop turns off at once and the event that follows is no session's end", async () => {
  const s = mounted({
    subtitles_status: Object.assign({}, STATUS, { on: true, cues: 4 }),
    subtitles_set: (a) => ({ on: a.on, original: false, cues: 4, error: null }),
  });
  await flush();
  s.tool.click();
  assert.ok(s.card.querySelector('[data-act="stop"]'), "keeping on: the card opens on the count, no asking");
  await s.click("stop");
  assert.equal(s.card.hidden, true);
  assert.deepEqual(s.sent.at(-1), ["subtitles_set", { on: false, original: false }]);
  s.fire("subtitles-keeping", { on: false, original: false, cues: 4, error: null });
  assert.deepEqual(s.said, [], "no ended text after the user's own stop");
  assert.equal(s.states.at(-1).on, false);
});

test("a session that ends while keeping says so and closes; an error opens the card", async () => {
  const s = mounted({ subtitles_status: Object.assign({}, STATUS, { on: true, cues: 1 }) });
  await flush();
  s.tool.click();
  s.fire("subtitles-keeping", { on: false, original: false, cues: 0, error: null });
  assert.deepEqual(s.said, ["captions.subtitles.ended"]);
  assert.equal(s.card.hidden, true);
  s.fire("subtitles-keeping", { on: true, original: false, cues: 2, error: "disk-full" });
  assert.equal(s.card.hidden, false);
  assert.match(s.card.textContent, /captions\.subtitles\.disk_full/);
  await s.click("close");
  assert.equal(s.card.hidden, true);
});

test("a refused go shows its sentence with keeping off", async () => {
  const s = mounted({ subtitles_status: STATUS, subtitles_set: new Error("no-session") });
  await flush();
  s.tool.click();
  await s.click("go");
  assert.equal(s.card.hidden, false);
  assert.match(s.card.textContent, /captions\.subtitles\.no_session/);
  assert.equal(s.tool.getAttribute("aria-pressed"), "false");
  s.tool.click();
  assert.equal(s.card.hidden, true, "the tool closes an open card");
  s.tool.click();
  assert.ok(s.card.querySelector('[data-act="go"]'), "and opens it asking again, the error cleared");
});

test("a failed status draws the empty state; the mask follows the settings; close ends it", async () => {
  const s = mounted({ subtitles_status: new Error("gone") });
  await flush();
  assert.equal(s.card.hidden, true);
  s.fire("settings", { mask_personal: true });
  s.tool.click();
  assert.match(s.card.innerHTML, /captions\.subtitles\.masked/);
  s.handle.close();
  assert.equal(s.card.hidden, true);
});
