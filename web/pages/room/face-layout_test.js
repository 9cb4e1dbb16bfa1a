// Face to face on the room window's whole page: when it fits, the start window's request taken once, the tab's
// flag over a reload with the user's side waiting for the captions, the user's chip through the `my-speech`
// states, both halves with the marks and the note area, the far half's own pack, and the sample in between.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const { settle, closePages, assetFetch } = require("../../testing/page.js");
const { openRoom, EN } = require("./testing/room-page.js");
test.after(closePages);

const en = (path) => path.split(".").reduce((o, k) => o[k], EN);
const fill = (text, values) => text.replace(/\{(\w+)\}/g, (_, k) => values[k]);
const LISTENING = { kind: "state", state: "listening", languages: { source: "en", target: "ko" } };

async function faceOn(options = {}) {
  const p = await openRoom(options);
  p.el("face-tool").click();
  await settle();
  return Object.assign(p, {
    mine: (e) => p.fire("my-speech", e),
    chip: () => p.el("mine").textContent,
    split: () => p.win.document.documentElement.classList.contains("face"),
  });
}

test("the tool turns the split on and off with the user's own speech and keeps it for the tab", async () => {
  const p = await faceOn();
  assert.ok(p.split());
  assert.equal(p.el("halves").hidden, false);
  assert.equal(p.el("face-tool").getAttribute("aria-pressed"), "true");
  assert.equal(p.el("face-tool").title, en("room.face.tool_off"));
  assert.equal(p.sent("my_speech_start").length, 1);
  assert.equal(p.win.sessionStorage.getItem("face"), "1");
  assert.equal(p.el("near").querySelector(".face-empty").textContent, fill(en("room.face.near_empty"), { language: "Korean" }));
  assert.equal(p.el("far").querySelector(".face-empty").textContent, en("room.face.far_empty"));
  p.el("face-tool").click();
  await settle();
  assert.ok(!p.split());
  assert.equal(p.el("face-tool").title, en("room.face.tool"));
  assert.equal(p.sent("my_speech_stop").length, 1);
  assert.equal(p.win.sessionStorage.getItem("face"), "0");
  const failing = await faceOn({ answers: { my_speech_start: new Error("busy") } });
  assert.ok(failing.split(), "a failed start is ignored; the chip follows the states instead");
  assert.deepEqual(failing.got.errors, []);
});

test("watching, another pair or captions in the language spoken hide the tool and turn the split off", async () => {
  const cases = [
    // [what changes, fits]
    [(p) => p.fire("settings", Object.assign({}, p.room().settings, { profile: "viewing" })), false],
    [(p) => p.fire("settings", Object.assign({}, p.room().settings, { caption_language: "same" })), false],
    [(p) => p.send({ kind: "state", state: "listening", languages: { source: "ja", target: "ko" } }), false],
    [(p) => p.send({ kind: "state", state: "listening", languages: { source: "en", target: "" } }), true],
    [(p) => p.send(LISTENING), true],
  ];
  for (const [change, fits] of cases) {
    const p = await faceOn();
    change(p);
    await settle();
    const why = change.toString();
    assert.equal(p.el("face-tool").hidden, !fits, why);
    assert.equal(p.split(), fits, why);
    assert.equal(p.sent("my_speech_stop").length, fits ? 0 : 1, why);
  }
});

test("the start window's request is taken once, at load or from another window's change", async () => {
  const p = await openRoom({ local: { "tavro.face_next": "1" } });
  await settle();
  assert.ok(p.win.document.documentElement.classList.contains("face"));
  assert.equal(p.win.localStorage.getItem("tavro.face_next"), null);
  assert.equal(p.sent("my_speech_start").length, 1, "the page started the meeting, so the user's side starts at once");

  const q = await openRoom();
  const asked = () => {
    q.win.localStorage.setItem("tavro.face_next", "1");
    q.win.dispatchEvent(new q.win.StorageEvent("storage", { key: "tavro.face_next", newValue: "1" }));
  };
  asked();
  await settle();
  assert.ok(q.win.document.documentElement.classList.contains("face"));
  assert.equal(q.win.localStorage.getItem("tavro.face_next"), null);
  assert.equal(q.sent("my_speech_start").length, 1);
  asked();
  await settle();
  assert.equal(q.win.localStorage.getItem("tavro.face_next"), null, "taken again while on, changing nothing");
  assert.equal(q.sent("my_speech_start").length, 1);
});

test("a reload that waits for speech comes back split, the user's side waiting until the meeting listens", async () => {
  const p = await openRoom({ store: { face: "1" }, answers: { wait_for_speech: true } });
  await settle();
  const chip = () => p.el("mine").textContent;
  assert.ok(p.win.document.documentElement.classList.contains("face"));
  assert.equal(chip(), en("room.face.later"));
  assert.equal(p.sent("my_speech_start").length, 0);
  p.send(LISTENING);
  await settle();
  assert.equal(p.sent("my_speech_start").length, 1);
  assert.equal(chip(), en("room.face.starting"));
  const sample = await openRoom({ store: { face: "1" }, answers: { caption_sample: "show" } });
  assert.ok(!sample.win.document.documentElement.classList.contains("face"), "a page made for a sample never turns it on");
});

test("the user's chip through the states of the user's own speech, in order", async () => {
  const mem = en("room.face.memory_unknown");
  const steps = [
    [{ kind: "state", state: "loading" }, en("room.face.starting"), ""],
    [{ kind: "state", state: "failed", code: "no-room", free_mb: 900, needed_mb: 2100 }, fill(en("room.face.no_room"), { free: 900, needed: 2100 }), "warn"],
    [{ kind: "state", state: "failed", code: "no-room", needed_mb: 2100 }, fill(en("room.face.no_room_unknown"), { needed: 2100 }), "warn"],
    [{ kind: "state", state: "failed", code: "korean-missing" }, en("speak.failed.korean_missing"), "warn"],
    [{ kind: "state", state: "failed", code: "x", error: "<b>gpu</b>" }, fill(en("speak.failed.other"), { error: "<b>gpu</b>" }), "warn"],
    [{ kind: "state", state: "permission", denied: true }, en("speak.mic_denied"), "warn"],
    [{ kind: "state", state: "waiting" }, en("room.face.waiting"), "warn"],
    [{ kind: "state", state: "listening" }, fill(en("room.face.listening"), { language: "Korean" }), "on"],
    [{ kind: "notice", notice: "translation-warming" }, en("room.face.warming"), "on"],
    [{ kind: "notice", notice: "falling-behind" }, en("room.face.slow"), "warn"],
    [{ kind: "notice", notice: "gpu-memory-unknown" }, en("room.face.slow") + " · " + mem, "warn"],
    [{ kind: "state", state: "listening" }, fill(en("room.face.listening"), { language: "Korean" }) + " · " + mem, "on"],
    [{ kind: "state", state: "permission" }, en("speak.mic_asking"), "warn"],
  ];
  const p = await faceOn();
  assert.equal(p.chip(), en("room.face.starting"));
  for (const [e, text, tone] of steps) {
    p.mine(e);
    const why = JSON.stringify(e);
    assert.equal(p.chip(), text, why);
    assert.equal(p.el("mine").querySelector(".dot").className, "dot" + (tone ? " " + tone : ""), why);
    assert.equal(p.el("mine").querySelectorAll("b").length, 0, why);
  }
  p.el("face-tool").click();
  p.el("face-tool").click();
  await settle();
  assert.equal(p.chip(), en("room.face.starting"), "turning it off and on again forgets the memory warning");
});

test("both halves: the other's captions and marks near, the user's translation far, each in its language", async () => {
  const p = await faceOn({ settings: { source: "system" } });
  p.send(LISTENING);
  p.send({ kind: "line", id: 1, source: "Where is <the> station?", target: "역은 어디예요?", lang: { source: "en", target: "ko" } });
  p.tick(1000);
  p.send({ kind: "line", id: 2, source: "Thanks", target: "", error: "failed", lang: { source: "en", target: "ko" } });
  p.mine({ kind: "state", state: "listening" });
  p.tick(1000);
  p.mine({ kind: "line", id: 7, source: "저기 있어요", target: "It is over there", lang: { source: "ko", target: "en" } });
  p.mine({ kind: "line", id: 8, source: "Thanks", target: "Thanks", lang: { source: "en", target: "en" } });
  p.mine({ kind: "partial", id: 9, source: "그리고" });
  const near = p.el("near");
  const far = p.el("far");
  const says = (half) => [...half.querySelectorAll(".face-lines .say")].map((s) => [s.className, s.textContent]);
  assert.deepEqual(says(near), [
    ["say other", "역은 어디예요?"],
    ["say other now", "Thanks" + en("captions.orig.failed") + en("captions.orig.failed_tip")],
    ["say own", "저기 있어요"],
    ["say own speaking", "그리고 …"],
  ]);
  assert.ok(near.querySelector(".orig-mark"), "a line shown untranslated carries its mark in the near half too");
  assert.deepEqual(says(far), [
    ["say own", "Where is <the> station?"],
    ["say own", "Thanks"],
    ["say other now", "It is over there"],
  ], "the other person heard by the user's session is not the user's line");
  assert.equal(near.querySelector(".face-lang").textContent, "한국어");
  assert.equal(far.querySelector(".face-lang").textContent, "English");
  assert.equal(near.querySelector(".face-hint").textContent, en("room.face.mic_hint"));
  near.querySelector(".face-mic").click();
  await settle();
  assert.deepEqual(p.sent("save_settings").at(-1), { patch: { source: "mic" } });
  p.fire("settings", Object.assign({}, p.room().settings, { source: "mic" }));
  assert.equal(near.querySelector(".face-hint"), null, "no hint while the microphone is heard");
});

test("the far half speaks the user's newest target language from its own pack, English when it cannot be fetched", async () => {
  const ES = require("../../i18n/es.json");
  const p = await faceOn();
  p.win.eval('I18N.list.push({ code: "es" }, { code: "zz" })');
  p.win.fetch = assetFetch;
  const farSays = () => p.win.eval('room.farPack("room.face.far_empty")');
  p.mine({ kind: "line", id: 1, source: "안녕", target: "Hola", lang: { source: "ko", target: "es" } });
  assert.equal(p.el("far").querySelector(".face-lang").textContent, "Español");
  assert.equal(p.el("far").querySelector(".face-lines .say").textContent, "Hola");
  assert.equal(farSays(), en("room.face.far_empty"), "English until the pack has come");
  await settle();
  assert.equal(farSays(), ES.room.face.far_empty, "drawn again in Spanish once it came");
  p.mine({ kind: "line", id: 2, source: "안녕", target: "Salut", lang: { source: "ko", target: "zz" } });
  await settle();
  assert.equal(p.el("far").querySelector(".face-lang").textContent, "zz");
  assert.equal(farSays(), en("room.face.far_empty"), "a pack that cannot be fetched reads as English");
  assert.deepEqual(p.got.errors, []);
});

test("a sample shows in one screen and the split comes back after it", async () => {
  const p = await faceOn();
  p.fire("caption-sample", { on: true, window: "room" });
  assert.ok(!p.split());
  assert.equal(p.el("halves").hidden, true);
  p.fire("caption-sample", { on: false });
  assert.ok(p.split());
  assert.equal(p.sent("my_speech_stop").length, 0, "a sample never turns face to face off");
});

test("both halves hide personal details as the page's masked elements, a draft's too", async () => {
  const p = await faceOn({ settings: { mask_personal: true } });
  const mask = p.win.eval("PERSONAL_MASK");
  p.send(LISTENING);
  p.send({ kind: "line", id: 1, source: "Mail kim@example.com", target: "kim@example.com 으로 메일 주세요", lang: { source: "en", target: "ko" } });
  p.tick(5000);
  p.send({ kind: "draft", id: 2, source: "Call kim@example.com", target: "kim@example.com 으로 전화 주세요 지금", masked: 1, lang: { source: "en", target: "ko" } });
  p.mine({ kind: "state", state: "listening" });
  p.mine({ kind: "line", id: 5, source: "제 메일은 lee@example.com 이에요", target: "My mail is lee@example.com", lang: { source: "ko", target: "en" } });
  for (const id of ["near", "far"]) {
    const half = p.el(id);
    const text = half.textContent;
    assert.ok(!/@example\.com/.test(text), id + ": " + text);
    assert.ok(half.querySelectorAll(".pii").length >= 2, id + ": " + half.innerHTML);
    assert.ok(text.includes(mask), id);
    assert.ok(!/[\uE000\uE001]/.test(text), id);
  }
  assert.ok(p.el("near").querySelector(".say.speaking .pii"), "the meeting's draft keeps its masked element");
});
