// The script lists of the pages and the top-level names their scripts declare and use, read with a parser and a
// scope analyser (a classic script's top-level `function`, `class`, `const`, `let` and `var` land in the page's one
// global scope; a name it uses but does not bind itself is read from that scope).
//
//   const page = pageScripts("index.html");            // [{src, file}] in load order, from the page's folder
//   const faults = loadOrderFaults(page, browserNames()); // ["captions/a.js declares x, which shared/b.js declares"]
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const acorn = require("acorn");
const eslintScope = require("eslint-scope");
const { JSDOM } = require("jsdom");

const WEB = path.join(__dirname, "..");

// The scripts the program serves from elsewhere, with the names they declare: Qt's web channel.
const SERVED_ELSEWHERE = { "shared/qwebchannel.js": ["QWebChannel"] };

// pageScripts: the scripts `html` (a path under web/, or absolute) loads, in order: each its src, its key in the
// page's asset map and its file. `roots` are the folders that map serves (web/ alone for the program's pages; the
// page test fixture's map serves its own folder beside web/); a src resolves from the page's folder the way a
// browser resolves it, and its key is found in whichever root holds it.
function pageScripts(html, roots = [WEB]) {
  const file = path.isAbsolute(html) ? html : path.join(WEB, html);
  const home = roots.find((root) => file.startsWith(root + path.sep)) || path.dirname(file);
  const text = fs.readFileSync(file, "utf8").replace(/<!--[\s\S]*?-->/g, "");
  return Array.from(text.matchAll(/<script\b[^>]*\bsrc="([^"]+)"[^>]*><\/script>/g), (m) => {
    const resolved = path.resolve(path.dirname(file), m[1]);
    const key = path.relative(home, resolved).split(path.sep).join("/");
    const served = roots.map((root) => path.join(root, key)).find((f) => fs.existsSync(f));
    return { src: m[1], file: served || resolved, key };
  });
}

// scriptNames: what one classic script declares at its top level and what it uses from the global scope.
function scriptNames(source, name) {
  let ast;
  try {
    ast = acorn.parse(source, { ecmaVersion: 2022, sourceType: "script", locations: true, ranges: true });
  } catch (e) {
    throw new Error(name + ": " + e.message);
  }
  const manager = eslintScope.analyze(ast, { ecmaVersion: 2022, sourceType: "script" });
  const global = manager.globalScope;
  const declares = global.variables.filter((v) => v.defs.length > 0).map((v) => v.name);
  const uses = new Map(); // name -> first line
  for (const ref of global.through) {
    const id = ref.identifier.name;
    if (!uses.has(id)) uses.set(id, ref.identifier.loc.start.line);
  }
  return { declares, uses };
}

// browserNames: the names a page's window has before any script of ours runs: jsdom's, and those of the
// program's Chromium that jsdom lacks.
function browserNames() {
  const { window } = new JSDOM("", { pretendToBeVisual: true });
  const names = new Set(["matchMedia", "ResizeObserver", "IntersectionObserver", "requestIdleCallback", "cancelIdleCallback", "qt", "TextDecoder", "TextEncoder", "CompressionStream", "DecompressionStream", "structuredClone", "queueMicrotask", "fetch"]);
  for (let o = window; o; o = Object.getPrototypeOf(o)) for (const n of Object.getOwnPropertyNames(o)) names.add(n);
  for (const n of Object.getOwnPropertyNames(globalThis)) if (/^[A-Z]/.test(n) || ["undefined", "NaN", "Infinity", "isNaN", "isFinite", "parseInt", "parseFloat", "encodeURIComponent", "decodeURIComponent", "encodeURI", "decodeURI", "escape", "unescape", "eval", "globalThis"].includes(n)) names.add(n);
  window.close();
  return names;
}

// loadOrderFaults: for one page's scripts (pageScripts), each top-level name declared by two of them, and each
// global name a script uses that neither the browser nor a script before it (nor the script itself) declares.
function loadOrderFaults(scripts, browser) {
  const faults = [];
  const owner = new Map();
  for (const script of scripts) {
    const served = SERVED_ELSEWHERE[script.key];
    const names = served ? { declares: served, uses: new Map() } : scriptNames(fs.readFileSync(script.file, "utf8"), script.key);
    for (const name of names.declares) {
      if (owner.has(name)) faults.push(`${script.key} declares ${name}, which ${owner.get(name)} declares`);
      else owner.set(name, script.key);
    }
    for (const [name, line] of names.uses) {
      if (!owner.has(name) && !browser.has(name)) faults.push(`${script.key}:${line} uses ${name}, which no script before it declares`);
    }
  }
  return faults;
}

module.exports = { WEB, pageScripts, scriptNames, browserNames, loadOrderFaults };
