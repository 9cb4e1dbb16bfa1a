// A lint over every stylesheet and page of web/: what the interface never does (weights above 600 outside font
// faces, upper-casing, wide letter spacing, a radial-gradient page), what the program's engine (Chromium 102)
// cannot do, how cards and the product's mark are drawn, and the order in which pages load the shared assets.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");

// filesOf: the files the program's webview serves (the asset map leaves out testing/ folders, whose stand-in pages
// are the tests' own, and sharing/, the pages the sharing servers hand to phone and TV browsers, whose rules
// their own tests check).
function filesOf(folder, ending) {
  const out = [];
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    if (entry.name === "node_modules" || entry.name === "testing" || entry.name === "sharing" || entry.name.startsWith(".")) continue;
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) out.push(...filesOf(full, ending));
    else if (entry.name.endsWith(ending)) out.push(full);
  }
  return out;
}

// rules: every rule of a sheet as {at: the enclosing at-rule preludes, selector, body}.
function rules(css) {
  const text = css.replace(/\/\*[\s\S]*?\*\//g, "");
  const out = [];
  const stack = [];
  let start = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === "{") {
      stack.push(text.slice(start, i).trim());
      start = i + 1;
    } else if (c === "}") {
      const prelude = stack.pop();
      const body = text.slice(start, i);
      if (!/[{}]/.test(body) && body.trim()) out.push({ at: stack.slice(), selector: prelude, body });
      start = i + 1;
    } else if (c === ";" && stack.length === 0) {
      start = i + 1; // an @import
    }
  }
  return out;
}

const declarations = (body) =>
  body
    .split(";")
    .map((d) => d.trim())
    .filter(Boolean)
    .map((d) => [d.slice(0, d.indexOf(":")).trim().toLowerCase(), d.slice(d.indexOf(":") + 1).trim()]);

const SHEETS = filesOf(__dirname, ".css").map((file) => ({ file: path.relative(__dirname, file), rules: rules(fs.readFileSync(file, "utf8")) }));

test("no weight above 600 outside font faces, no upper-casing, no wide or negative body letter spacing", () => {
  assert.ok(SHEETS.length >= 4, "the shared sheets are found");
  for (const sheet of SHEETS) {
    for (const rule of sheet.rules) {
      const inFace = rule.selector.startsWith("@font-face");
      for (const [name, value] of declarations(rule.body)) {
        const where = `${sheet.file}: ${rule.selector} { ${name}: ${value} }`;
        if (name === "font-weight" && !inFace) assert.ok(!/\b([7-9]00|bold|bolder)\b/.test(value) && !(Number(value) > 600), where);
        if (name === "font" && !inFace) assert.ok(!/\b([7-9]00|bold|bolder)\b/.test(value), where);
        if (name === "text-transform") assert.ok(!/uppercase/i.test(value), where);
        if (name === "letter-spacing") {
          const em = /^(-?[\d.]+)em$/.exec(value);
          if (em) assert.ok(Number(em[1]) <= 0.02, where);
          if (em && Number(em[1]) < 0) assert.ok(!/(^|,)\s*body\s*(,|$)/.test(rule.selector), where);
        }
        if (name === "font-style") assert.ok(!/italic/.test(value) || /contrast-/.test(rule.selector), where);
      }
    }
  }
});

test("a page's body is a plain surface, and the product's mark one flat colour", () => {
  for (const sheet of SHEETS) {
    for (const rule of sheet.rules) {
      const where = `${sheet.file}: ${rule.selector}`;
      if (/(^|[\s,>])body\s*($|,)/.test(rule.selector)) assert.ok(!/radial-gradient/.test(rule.body), where);
      if (/\.mark\b/.test(rule.selector)) assert.ok(!/gradient|box-shadow|filter/.test(rule.body), where);
    }
  }
});

test("nothing the program's Chromium 102 lacks", () => {
  for (const sheet of SHEETS) {
    for (const rule of sheet.rules) {
      const where = `${sheet.file}: ${rule.selector}`;
      assert.ok(!/color-mix\(/.test(rule.body), where);
      assert.ok(!/:has\(/.test(rule.selector), where);
      assert.ok(!rule.at.some((at) => at.startsWith("@container")), where);
      assert.ok(!rule.at.some((at) => !at.startsWith("@")), "a nested rule: " + where);
    }
  }
});

test("cards are lifted, never outlined; the switch's knob when on is the accent's ink", () => {
  const kit = SHEETS.find((s) => s.file === path.join("shared", "kit.css"));
  const body = (selector) => kit.rules.filter((r) => r.selector === selector).map((r) => Object.fromEntries(declarations(r.body)));
  for (const selector of [".card", ".opt"]) {
    const [own] = body(selector);
    assert.ok(own, selector);
    assert.equal(own.border, "0", selector);
    assert.match(own["box-shadow"], /var\(--sh[12]\)/, selector);
  }
  const on = kit.rules.find((r) => r.selector.includes(".tog.on::after"));
  assert.equal(Object.fromEntries(declarations(on.body)).background, "var(--acc-ink)");
});

test("every page links the token sheet first and loads the icons, then the bridge, then the accent first", () => {
  for (const file of filesOf(__dirname, ".html")) {
    const html = fs.readFileSync(file, "utf8");
    const sheets = [...html.matchAll(/<link[^>]+rel="stylesheet"[^>]+href="([^"]+)"/g)].map((m) => m[1]);
    const scripts = [...html.matchAll(/<script[^>]+src="([^"]+)"/g)].map((m) => m[1]);
    assert.match(sheets[0] || "", /(^|\/)shared\/tokens\.css$/, file);
    assert.match(scripts[0] || "", /(^|\/)shared\/icons\.js$/, file);
    assert.match(scripts[1] || "", /(^|\/)shared\/qwebchannel\.js$/, file);
    assert.match(scripts[2] || "", /(^|\/)shared\/bridge\.js$/, file);
    assert.match(scripts[3] || "", /(^|\/)shared\/accent\.js$/, file);
  }
});
