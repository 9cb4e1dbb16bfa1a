// The captions window's page in jsdom, for its node tests and its benchmark: the real index.html without its
// script tags, the scripts that hold the rules the page uses run in one global scope, a recorded bridge, and a
// reload that is counted instead of done.
//
//   const { win, doc, got, send } = await openPage({ ended: true, answers: { caption_sample: "idle" } });
//   send({ kind: "state", state: "listening" });   // one engine event, as the bridge hands it
//   got.invoked, got.reloads, got.errors           // commands asked, reloads asked, console errors
"use strict";
const { loadPage, settle } = require("../../../testing/page.js");

async function openPage({ ended = false, answers = {} } = {}) {
  const got = { invoked: [], reloads: 0, errors: [], listeners: {} };
  const bridge = {
    invoke(name, args) {
      got.invoked.push([name, args]);
      if (name in answers) return Promise.resolve(answers[name]);
      if (name === "get_settings") return Promise.resolve({ settings: { ui_language: "en", profile: "meeting", mode: "online", source: "system" }, pair: { source: "en", target: "ko" } });
      return Promise.resolve(null);
    },
    listen(name, fn) {
      // Several parts of the page may follow one event, as with the real bridge.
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
    window: { setTitle: () => Promise.resolve(null), close: () => Promise.resolve(null), minimize: () => Promise.resolve(null), startDragging: () => Promise.resolve(null) },
  };
  const page = loadPage("index.html", {
    url: "https://tavro.test/index.html",
    bridge,
    prepare: (w) => {
      if (ended) w.sessionStorage.setItem("tavro-meeting-ended", "1");
      w.console.error = (...a) => got.errors.push(a.map(String).join(" "));
    },
  });
  const win = page.window;
  // The packs stay unread, so that a test sees the keys the page asks for.
  win.eval("initI18n = async function () {};");
  win.eval("appReload = () => window.__reload();");
  win.__reload = () => (got.reloads += 1);
  for (let i = 0; i < 200 && win.document.documentElement.dataset.ready !== "1"; i++) await settle(1);
  const send = (payload) => got.listeners.engine({ payload });
  return { win, doc: win.document, got, send };
}

module.exports = { openPage };
