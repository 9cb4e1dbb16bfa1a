// A page of classic scripts in jsdom, for the node tests of the shared scripts: the scripts run as the page
// runs them (one global scope, in order), after `prepare(window)` put the program's globals in place.
//
//   const run = page(["accent.js", "kit.js"], { prepare: (w) => (w.TAVRO_NAME = "Tavro") });
//   run.global("accentState")           // a top-level name of the scripts
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const { JSDOM, VirtualConsole } = require("jsdom");

const SHARED = path.join(__dirname, "..");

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
// listeners.
function fakeBridge(answers = {}) {
  const listeners = new Map();
  const bridge = {
    sent: [],
    invoke(name, args) {
      bridge.sent.push([name, args === undefined ? undefined : JSON.parse(JSON.stringify(args))]); // out of the page's realm
      const answer = answers[name];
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
    fire(event, payload) {
      for (const handler of listeners.get(event) || []) handler({ event, payload });
    },
    window: {},
  };
  for (const op of ["minimize", "close", "setTitle", "startDragging"]) {
    bridge.window[op] = (...args) => {
      bridge.sent.push(["window." + op, args]);
      return Promise.resolve(null);
    };
  }
  return bridge;
}

// page: a document that runs the shared scripts `names` in order. Options: body (markup), prepare(window)
// before any script, html attributes of the root.
function page(names, options = {}) {
  const errors = [];
  const console = new VirtualConsole();
  console.on("jsdomError", (e) => errors.push(e.message));
  console.on("error", (e) => errors.push(String(e)));
  const dom = new JSDOM(`<!doctype html><html${options.root || ""}><head></head><body>${options.body || ""}</body></html>`, {
    runScripts: "dangerously",
    url: "https://app.invalid/test.html", // jsdom keeps no storage for tavro://
    virtualConsole: console,
    beforeParse: (window) => {
      if (options.prepare) options.prepare(window);
    },
  });
  const window = dom.window;
  for (const name of names) {
    const script = window.document.createElement("script");
    script.textContent = fs.readFileSync(path.join(SHARED, name), "utf8");
    window.document.body.appendChild(script);
  }
  return {
    window,
    document: window.document,
    root: window.document.documentElement,
    errors,
    global: (name) => window.eval(name),
  };
}

const flush = () => new Promise((resolve) => setImmediate(resolve));

module.exports = { page, fakeBridge, fakeMedia, flush };
