// The captions window's page in jsdom, for its node tests and its benchmark: the real index.html without its
// script tags, the scripts that hold the rules the page uses run in one global scope, a recorded bridge, and a
// reload that is counted instead of done.
//
//   const { win, doc, got, send } = await openPage({ ended: true, answers: { caption_sample: "idle" } });
//   send({ kind: "state", state: "listening" });   // one engine event, as the bridge hands it
//   got.invoked, got.reloads, got.errors           // commands asked, reloads asked, console errors
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");
const { JSDOM } = require("jsdom");

const WEB = path.join(__dirname, "..", "..", "..");
const PAGE_SCRIPTS = [
  "shared/modes.js", "captions/getting-ready.js", "shared/motion.js", "captions/bubbles.js", "pages/index/caption-model.js",
  "pages/index/caption-paging.js", "pages/index/caption-marks.js", "pages/index/caption-area.js", "pages/index/participants.js",
  "pages/index/follow-latest.js", "pages/index/view-tabs.js", "pages/index/history.js", "shared/shortcut-keys.js", "captions/ask.js",
  "pages/index/ask-bar.js", "captions/more.js", "pages/index/tool-clicks.js", "captions/end-ask.js",
  "pages/index/pill-group.js", "captions/keywords.js", "captions/speaker-names.js", "captions/notes.js", "pages/index/slide.js",
  "captions/marks.js", "pages/index/phrases.js", "captions/alerts.js", "pages/index/speakers.js", "pages/index/cards.js",
  "pages/index/notes-panel.js", "pages/index/sharing.js", "pages/index/app.js",
];

async function openPage({ ended = false, answers = {} } = {}) {
  const html = fs.readFileSync(path.join(WEB, "index.html"), "utf8").replace(/<script[^>]*><\/script>/g, "");
  const dom = new JSDOM(html, { runScripts: "outside-only", url: "https://tavro.test/index.html" });
  const win = dom.window;
  if (ended) win.sessionStorage.setItem("tavro-meeting-ended", "1");
  const got = { invoked: [], reloads: 0, errors: [], listeners: {} };
  win.__bridge = {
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
    },
    reload() {
      got.reloads += 1;
    },
    error(...args) {
      got.errors.push(args.map(String).join(" "));
    },
  };
  win.eval(`
    var invoke = (n, a) => window.__bridge.invoke(n, a);
    var listen = (n, f) => window.__bridge.listen(n, f);
    function esc(s) { return String(s == null ? "" : s).replace(/[&<>"']/g, (c) => "&#" + c.charCodeAt(0) + ";"); }
    function t(key) { return key; }
    function has(key) { return key.indexOf("captions.") === 0; }
    var I18N = { lang: "en", known: {} };
    async function initI18n() {}
    console.error = (...a) => window.__bridge.error(...a);
  `);
  for (const file of PAGE_SCRIPTS) {
    const source = fs.readFileSync(path.join(WEB, file), "utf8").replace(/^if \(typeof module === "object"[\s\S]*$/m, "");
    vm.runInContext(source, dom.getInternalVMContext(), { filename: file });
  }
  win.eval("appReload = () => window.__bridge.reload();");
  for (let i = 0; i < 200 && win.document.documentElement.dataset.ready !== "1"; i++) await new Promise((r) => setImmediate(r));
  const send = (payload) => got.listeners.engine({ payload });
  return { win, doc: win.document, got, send };
}


module.exports = { openPage, PAGE_SCRIPTS };
