// A page of web/ in jsdom as the program loads it: the page's own HTML, and its scripts run in the page's order
// in one global scope while the document is parsed, with the bridge (shared/qwebchannel.js and shared/bridge.js)
// replaced by the test's fake. The test reads the page's top-level names through `globals`.
//
//   const p = loadPage("index.html", { through: "captions/notes.js" });   // the page's scripts up to notes.js
//   const { sameLanguage } = p.globals;
//   const s = loadPage("settings.html", { bridge: fakeBridge({ get_settings: {...} }), prepare: (w) => ... });
//   s.bridge.fire("settings", {...}); await flush();
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const { JSDOM, VirtualConsole } = require("jsdom");
const { pageScripts } = require("./page-scripts.js");

const WEB = path.join(__dirname, "..");
const BRIDGE_SCRIPTS = ["shared/qwebchannel.js", "shared/bridge.js"];
// What the program runs before every page's own scripts (app/core/window_open.cpp, window_scripts): the
// window's values, then the webview menu's rule.
const WINDOW_VALUES = { TAVRO_NAME: "Tavro", TAVRO_NATIVE_EDGE: false };
const WINDOW_SCRIPTS = [fs.readFileSync(path.join(WEB, "shared/browser-menu.js"), "utf8")];

// fakeMedia: a matchMedia whose queries match as `matching` says (a Set of query texts); `change(query, on)`
// tells that query's listeners.
function fakeMedia(matching = new Set()) {
  const listeners = new Map();
  const match = (query) => ({
    get matches() {
      return matching.has(query);
    },
    media: query,
    addEventListener: (type, fn) => {
      if (!listeners.has(query)) listeners.set(query, []);
      listeners.get(query).push(fn);
    },
    removeEventListener() {},
    addListener() {},
    removeListener() {},
  });
  match.change = (query, on) => {
    if (on) matching.add(query);
    else matching.delete(query);
    for (const fn of listeners.get(query) || []) fn({ matches: on });
  };
  return match;
}

// fakeBridge: the page's interface: `answers` maps a command to its answer (a function of the arguments, a
// value, or an Error to reject with its message); `sent` records [name, args]; `fire(event, payload)` reaches the
// listeners. The window's, the dialogs' and the opener's operations are commands too ("window.setTitle",
// "dialog.open", "opener.openUrl"), answered null unless `answers` says otherwise. The commands named in `held`
// wait until the test answers them, one by one and in any order: `answer(name, index, value)`, `waiting(name)`.
function fakeBridge(answers = {}, { held = [] } = {}) {
  const listeners = new Map();
  const waiting = [];
  const answerOf = (name) => (name in answers || !/^(window|dialog|opener)\./.test(name) ? answers[name] : null);
  const bridge = {
    sent: [],
    invoke(name, args) {
      bridge.sent.push([name, args === undefined ? undefined : JSON.parse(JSON.stringify(args))]); // out of the page's realm
      if (held.includes(name)) return new Promise((resolve, reject) => waiting.push({ name, args, resolve, reject }));
      const answer = answerOf(name);
      if (answer instanceof Error) return Promise.reject(answer.message);
      if (typeof answer === "function") return Promise.resolve().then(() => answer(args));
      if (answer === undefined) return Promise.reject("Command " + name + " not found");
      return Promise.resolve(answer);
    },
    listen(event, handler) {
      if (!listeners.has(event)) listeners.set(event, []);
      listeners.get(event).push(handler);
      return Promise.resolve(() => {});
    },
    unlisten(event, handler) {
      listeners.set(event, (listeners.get(event) || []).filter((h) => h !== handler));
      return Promise.resolve();
    },
    fire(event, payload) {
      for (const handler of listeners.get(event) || []) handler({ event, payload });
    },
    // answer: the `index`-th waiting call of `name` answered with `value` (an Error rejects).
    async answer(name, index, value) {
      const call = waiting.filter((w) => w.name === name)[index];
      waiting.splice(waiting.indexOf(call), 1);
      if (value instanceof Error) call.reject(value.message);
      else call.resolve(value);
      await flush();
    },
    waiting: (name) => waiting.filter((w) => w.name === name).length,
    emit: () => Promise.resolve(null),
    emitTo: () => Promise.resolve(null),
    window: {},
    dialog: {},
    opener: { openUrl: (url) => bridge.invoke("opener.openUrl", url) },
  };
  for (const op of ["minimize", "close", "setTitle", "startDragging", "startResizeDragging", "setSize", "setFullscreen", "isFullscreen"]) {
    bridge.window[op] = (...args) => bridge.invoke("window." + op, args);
  }
  for (const op of ["open", "save"]) bridge.dialog[op] = (options) => bridge.invoke("dialog." + op, options);
  return bridge;
}

// assetFetch: a page's fetch of its own assets (the UI packs), read from web/ as the program serves them.
function assetFetch(url) {
  const file = path.join(WEB, String(url).replace(/^[a-z]+:\/\/[^/]+\//, "").replace(/^\//, ""));
  if (!file.startsWith(WEB) || !fs.existsSync(file)) return Promise.resolve({ ok: false, json: () => Promise.reject(new Error("not found")) });
  const text = fs.readFileSync(file, "utf8");
  return Promise.resolve({ ok: true, json: () => Promise.resolve(JSON.parse(text)) });
}

// The settings schema the program packs with the pages, built from the settings table; its golden copy stands in.
const SETTINGS_SCHEMA_FILE = path.join(WEB, "..", "app", "settings", "testdata", "settings-schema.json");

// AssetRequest: an XMLHttpRequest of the page's own assets, read as the program serves them (the schema from its
// golden copy, the rest from web/), answered at send, synchronous or not.
class AssetRequest {
  open(method, url) {
    this.url = String(url);
    this.status = 0;
    this.responseText = "";
  }
  send() {
    const name = this.url.replace(/^[a-z]+:\/\/[^/]+\//, "").replace(/^\//, "");
    const file = name === "shared/settings-schema.json" ? SETTINGS_SCHEMA_FILE : path.join(WEB, name);
    if (file === SETTINGS_SCHEMA_FILE || (file.startsWith(WEB) && fs.existsSync(file))) {
      this.status = 200;
      this.responseText = fs.readFileSync(file, "utf8");
    } else this.status = 404;
    if (typeof this.onload === "function") this.onload();
  }
}

// What the program's web view has and jsdom lacks; a test's `prepare` may put its own in place.
function browserGaps(window) {
  window.XMLHttpRequest = AssetRequest;
  if (!window.matchMedia) window.matchMedia = fakeMedia();
  if (!window.ResizeObserver) window.ResizeObserver = class { observe() {} unobserve() {} disconnect() {} };
  if (!window.TextDecoder) Object.assign(window, { TextDecoder, TextEncoder });
  if (!window.DecompressionStream) Object.assign(window, { CompressionStream, DecompressionStream });
  if (!window.HTMLElement.prototype.scrollIntoView) window.HTMLElement.prototype.scrollIntoView = function () {};
}

// The windows loadPage opened and no one closed yet: a page's clocks and intervals keep node running until its
// window closes, so a test file that opens whole pages ends with `test.after(closePages)`.
const opened = new Set();

function closePages() {
  for (const window of opened) window.close();
  opened.clear();
}

// loadPage: the page `html` (a path under web/, or an absolute path of a test's own page) with its scripts run
// in order. Options: through (the src of the last script to run: the page's scripts up to it), bridge (the
// fake standing in for `tavro`; a fakeBridge() when not given; "page": the page's own shared/bridge.js runs, over
// what `prepare` puts in place of Qt's web channel), prepare(window) before any script, url, root
// (attributes added to the root element), body (markup in place of the page's body).
// A script that fails as it loads fails the load, naming the script.
function loadPage(html, options = {}) {
  const file = path.isAbsolute(html) ? html : path.join(WEB, html);
  let scripts = pageScripts(file);
  if (options.through) {
    const at = scripts.findIndex((s) => s.key === options.through || s.src === options.through);
    if (at < 0) throw new Error(`${html} loads no ${options.through}`);
    scripts = scripts.slice(0, at + 1);
  }
  const ownBridge = options.bridge === "page";
  const bridge = ownBridge ? null : options.bridge || fakeBridge();
  const skipped = ownBridge ? BRIDGE_SCRIPTS.slice(0, 1) : BRIDGE_SCRIPTS;
  let markup = fs.readFileSync(file, "utf8").replace(/<script\b[^>]*><\/script>\s*/g, "");
  if (options.body !== undefined) markup = markup.replace(/(<body[^>]*>)[\s\S]*(<\/body>)/, (m, open, close) => open + options.body + close);
  if (options.root) markup = markup.replace(/<html\b/, "<html" + options.root);
  // Each script inline where the page's list ends, so that it runs while the document is parsed, as in the page.
  const tag = (source, name) => `<script>${source.replace(/<\/script/gi, "<\\/script")}\n//# sourceURL=${name}\n</script>`;
  const inline = WINDOW_SCRIPTS.map((source, i) => tag(source, "window-script-" + i))
    .concat(scripts.filter((s) => !skipped.includes(s.key)).map((s) => tag(fs.readFileSync(s.file, "utf8"), s.key)))
    .join("\n");
  markup = markup.includes("</body>") ? markup.replace("</body>", () => inline + "\n</body>") : markup + inline;

  const errors = [];
  const virtualConsole = new VirtualConsole();
  virtualConsole.on("jsdomError", (e) => errors.push(e.message + (e.detail && e.detail.stack ? "\n" + e.detail.stack : "")));
  virtualConsole.on("error", (...args) => errors.push(args.map(String).join(" ")));
  if (options.console) virtualConsole.on("log", (...args) => options.console(...args));
  const dom = new JSDOM(markup, {
    runScripts: "dangerously",
    url: options.url || "https://app.invalid/" + path.basename(file), // jsdom keeps no storage for tavro://
    virtualConsole,
    pretendToBeVisual: true,
    beforeParse(window) {
      Object.assign(window, WINDOW_VALUES);
      if (bridge) window.tavro = bridge;
      browserGaps(window);
      if (options.prepare) options.prepare(window);
    },
  });
  const { window } = dom;
  opened.add(window);
  const failed = errors.find((e) => /^Uncaught /.test(e));
  if (failed) throw new Error(`${html}: a script failed as it loaded: ${failed}`);
  const global = (name) => window.eval(name);
  // Every top-level name of the page's scripts, `const` and `class` too (they are no properties of the window).
  const globals = new Proxy(
    {},
    { get: (target, name) => (typeof name === "string" && name !== "then" ? global(name) : undefined) }
  );
  return { window, document: window.document, root: window.document.documentElement, bridge, errors, global, globals };
}

const flush = () => new Promise((resolve) => setImmediate(resolve));

// settle: lets the promises of a page's start-up, clicks and commands run.
async function settle(rounds = 20) {
  for (let i = 0; i < rounds; i++) await flush();
}

// manualTimers: a window's setTimeout and clearTimeout on a clock that moves only by `advance(ms)`, which runs
// the timers that came due in their order; `install` is a loadPage `prepare`.
function manualTimers() {
  const timers = { now: 0, pending: new Map(), next: 1 };
  timers.install = (w) => {
    w.setTimeout = (fn, ms = 0) => {
      const id = timers.next++;
      timers.pending.set(id, { at: timers.now + ms, fn });
      return id;
    };
    w.clearTimeout = (id) => timers.pending.delete(id);
  };
  timers.advance = (ms) => {
    timers.now += ms;
    for (const [id, timer] of [...timers.pending].sort((a, b) => a[1].at - b[1].at)) {
      if (timer.at > timers.now || !timers.pending.has(id)) continue;
      timers.pending.delete(id);
      timer.fn();
    }
  };
  return timers;
}

module.exports = { WEB, loadPage, closePages, fakeBridge, fakeMedia, assetFetch, flush, settle, manualTimers };
