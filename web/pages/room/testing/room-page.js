// The room window's page in jsdom for its node tests: the real room.html with its scripts, the English pack,
// a recorded bridge with the window's full-screen operations, a hand-run clock in place of the window's timers
// and Date.now,
// and a reload that is counted instead of done.
//
//   const p = await openRoom({ answers: { wait_for_speech: true }, store: { "tavro-meeting-ended": "1" } });
//   p.send({ kind: "state", state: "listening" });   // one engine event, as the bridge hands it
//   p.tick(4000);                                       // the window's timers run up to 4 s later
//   p.sent("pause"), p.reloads, p.errors, p.text("state"), p.fire("settings", {...})
//   openRoom({ local: { "tavro.face_next": "1" } })   // the page's local storage at load
"use strict";
const { loadPage, settle } = require("../../../testing/page.js");
const EN = require("../../../i18n/en.json");

const CLOCK_START = Date.UTC(2026, 0, 5, 9, 30); // the hand-run clock's zero, a Monday morning
const SETTINGS = { ui_language: "en", profile: "meeting", mode: "room", room_view: true, source: "mic", first_meeting_heard: true };

async function openRoom({ answers = {}, settings = {}, store = {}, local = {}, fullscreen = true, coarse = false } = {}) {
  const got = { invoked: [], reloads: 0, errors: [], listeners: {}, fullscreen };
  const timers = [];
  let now = 0;
  let nextId = 1;
  const answer = (name, args) => {
    if (name in answers) {
      const a = typeof answers[name] === "function" ? answers[name](args) : answers[name];
      return a instanceof Error ? Promise.reject(a) : Promise.resolve(a);
    }
    if (name === "get_settings") return Promise.resolve({ settings: Object.assign({}, SETTINGS, settings), pair: { source: "en", target: "ko" }, live_notes: true });
    if (name === "mode_state") return Promise.resolve({ hold: false, resume: false });
    return Promise.resolve(null);
  };
  const bridge = {
    invoke(name, args) {
      got.invoked.push([name, args === undefined ? undefined : JSON.parse(JSON.stringify(args))]);
      return answer(name, args);
    },
    listen(name, fn) {
      const before = got.listeners[name];
      got.listeners[name] = before
        ? (ev) => {
            before(ev);
            fn(ev);
          }
        : fn;
      return Promise.resolve(() => {});
    },
    emitTo: () => Promise.resolve(null),
    window: {
      isFullscreen: () => Promise.resolve(got.fullscreen),
      setFullscreen: (on) => {
        if (got.refuse) return Promise.reject(new Error("not allowed"));
        got.fullscreen = on;
        return Promise.resolve(null);
      },
      startDragging: () => Promise.resolve(null),
      startResizeDragging: () => Promise.resolve(null),
      setSize: () => Promise.resolve(null),
      setTitle: () => Promise.resolve(null),
    },
  };
  const page = loadPage("room.html", {
    url: "https://tavro.test/room.html",
    bridge,
    prepare: (w) => {
      w.sessionStorage.clear();
      w.localStorage.clear();
      for (const [k, v] of Object.entries(store)) w.sessionStorage.setItem(k, v);
      for (const [k, v] of Object.entries(local)) w.localStorage.setItem(k, v);
      w.console.error = (...a) => got.errors.push(a.map(String).join(" "));
      w.Date.now = () => CLOCK_START + now;
      w.setTimeout = (fn, ms) => {
        timers.push({ id: nextId, at: now + (Number(ms) || 0), fn });
        return nextId++;
      };
      w.clearTimeout = (id) => {
        const at = timers.findIndex((x) => x.id === id);
        if (at >= 0) timers.splice(at, 1);
      };
      w.matchMedia = (query) => ({ matches: coarse && query === "(pointer: coarse)", media: query, addEventListener() {}, removeEventListener() {}, addListener() {}, removeListener() {} });
    },
  });
  const win = page.window;
  win.eval("roomReload = () => window.__reload();");
  win.__reload = () => (got.reloads += 1);
  win.__EN = EN;
  win.eval(`
    initI18n = async function () { I18N.pack = I18N.fallback = window.__EN; I18N.lang = "en"; I18N.list = [{ code: "en" }]; translatePage(); };
    initI18nFrom = () => initI18n();
  `);
  for (let i = 0; i < 200 && win.document.documentElement.dataset.ready !== "1"; i++) await settle(1);
  const doc = win.document;
  const tick = (ms) => {
    const until = now + ms;
    for (;;) {
      timers.sort((a, b) => a.at - b.at || a.id - b.id);
      if (!timers.length || timers[0].at > until) break;
      const next = timers.shift();
      now = next.at;
      next.fn();
    }
    now = until;
  };
  return {
    win,
    doc,
    got,
    tick,
    el: (id) => doc.getElementById(id),
    text: (id) => doc.getElementById(id).textContent,
    send: (payload) => got.listeners.engine({ payload }),
    fire: (name, payload) => got.listeners[name]({ payload }),
    sent: (name) => got.invoked.filter((c) => c[0] === name).map((c) => c[1]),
    names: () => got.invoked.map((c) => c[0]),
    key: (key, options = {}) => {
      const ev = new win.KeyboardEvent("keydown", Object.assign({ key, bubbles: true, cancelable: true }, options));
      (options.target || doc.body).dispatchEvent(ev);
      return ev;
    },
    room: () => win.eval("room"),
  };
}

module.exports = { openRoom, SETTINGS, EN };
