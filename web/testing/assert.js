// node:assert/strict for values made in a page's window: the deep comparisons first rebuild the arrays, plain
// objects, maps, sets, dates and typed arrays of any realm in node's own, so that a page's [1, 2] equals the test's [1, 2]
// (strict deep equality also compares prototypes, and every jsdom window has its own Array and Object).
// Everything else (elements, functions, class instances) is compared as it is.
"use strict";
const strict = require("node:assert/strict");

const kind = (v) => Object.prototype.toString.call(v);

function plain(value, seen = new Map()) {
  if (value === null || typeof value !== "object") return value;
  if (seen.has(value)) return seen.get(value);
  const proto = Object.getPrototypeOf(value);
  const named = proto && proto.constructor && proto.constructor.name;
  let copy;
  if (ArrayBuffer.isView(value) && !(value instanceof Object)) {
    const Made = globalThis[named];
    return typeof Made === "function" ? new Made(value) : value;
  }
  if (Array.isArray(value)) {
    copy = [];
    seen.set(value, copy);
    for (let i = 0; i < value.length; i++) copy[i] = plain(value[i], seen);
    return copy;
  }
  if (proto === null || (named === "Object" && !(value instanceof Object))) {
    copy = proto === null ? Object.create(null) : {};
  } else if (kind(value) === "[object Map]" && !(value instanceof Map)) {
    copy = new Map();
    seen.set(value, copy);
    for (const [k, v] of value) copy.set(plain(k, seen), plain(v, seen));
    return copy;
  } else if (kind(value) === "[object Set]" && !(value instanceof Set)) {
    copy = new Set();
    seen.set(value, copy);
    for (const v of value) copy.add(plain(v, seen));
    return copy;
  } else if (kind(value) === "[object Date]" && !(value instanceof Date)) {
    return new Date(value.getTime());
  } else if (named === "Object" || proto === Object.prototype) {
    copy = {};
  } else {
    return value;
  }
  seen.set(value, copy);
  for (const key of Object.keys(value)) copy[key] = plain(value[key], seen);
  return copy;
}

const assert = Object.assign((...args) => strict(...args), strict);
for (const name of ["deepEqual", "deepStrictEqual", "notDeepEqual", "notDeepStrictEqual"]) {
  assert[name] = (actual, expected, message) => strict[name](plain(actual), plain(expected), message);
}
assert.strict = assert;
assert.plain = plain;

module.exports = assert;
