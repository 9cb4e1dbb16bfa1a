// The page kit: sizes and times, the product's name, the device list (unlisted saved devices, failures,
// overlapping refreshes, names as text), the toast, range inputs, the title bar, and data-booted only once the
// bridge was taken.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const { loadPage, fakeBridge, flush } = require("../testing/page.js");
const loaded = loadPage("index.html", { through: "shared/kit.js" });
const { esc, bytes, duration, appNamed } = loaded.globals;

// A translation runtime stand-in: the key and its values, so that a test sees which text was asked for.
const T = "function t(key, vars) { return vars ? key + JSON.stringify(vars) : key; }";

test("bytes and durations as people read them", () => {
  const sizes = [
    [7.94e9, "7.9 GB"],
    [1e9, "1.0 GB"],
    [12.4e9, "12 GB"],
    [1e10, "10 GB"],
    [350.4e6, "350 MB"],
    [1e6, "1 MB"],
    [999999, "1000 KB"],
    [4200, "4 KB"],
    [10, "1 KB"],
    [0, "1 KB"],
  ];
  for (const [n, text] of sizes) assert.equal(bytes(n), text, String(n));
  const text = (key, vars) => (vars ? key + ":" + vars.count : key);
  const times = [
    [NaN, ""],
    [Infinity, ""],
    [0, ""],
    [-5, ""],
    [59, "time.under_minute"],
    [60, "time.minutes_left:1"],
    [61, "time.minutes_left:2"],
    [3599, "time.minutes_left:60"],
    [3600, "time.hours_left:1"],
    [5399, "time.hours_left:1"],
    [5400, "time.hours_left:2"],
  ];
  for (const [s, want] of times) assert.equal(duration(s, text), want, String(s));
});

test("esc makes markup text", () => {
  assert.equal(esc('<a href="x">&</a>'), "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;");
  assert.equal(esc(null), "");
  assert.equal(esc(3), "3");
});

test("the product's name is replaced only as a whole word, and never when it is Tavro", () => {
  for (const text of ["Tavro", "TavroKeyboard", "About Tavro.", "타브로Tavro"]) assert.equal(appNamed(text), text);
  assert.equal(appNamed("About Tavro.", "Other"), "About Other.");
  assert.equal(appNamed("TavroKeyboard", "Other"), "TavroKeyboard");
  assert.equal(appNamed("Tavro2 Tavro 한Tavro (Tavro)", "$&x"), "Tavro2 $&x 한Tavro ($&x)");
});

// withBridge: the kit's page over a fake bridge with these answers.
function withBridge(answers, options = {}) {
  const bridge = fakeBridge(answers);
  const run = loadPage("start.html", {
    through: "shared/kit.js",
    bridge,
    body: '<select id="dev"></select><input id="r" type="range" min="10" max="30" value="15"><p data-app-name>x</p>',
    ...options,
  });
  run.window.eval(T.replace("function t", "t = function")); // the stand-in in place of the runtime's t
  // what the kit sent, less the theme's own question (accent.js asks for the settings once the page is read)
  const sent = () => bridge.sent.filter(([name]) => name !== "get_settings");
  return { ...run, bridge, sent };
}

test("booted is set once the kit took the bridge", async () => {
  const run = withBridge({});
  assert.equal(run.root.dataset.booted, "1");
  assert.equal(run.global("invoke"), run.bridge.invoke);
  await new Promise((resolve) => run.window.addEventListener("load", resolve));
  assert.equal(run.document.querySelector("[data-app-name]").textContent, "Tavro");
  assert.deepEqual(run.errors, []);
});

const options = (select) => Array.from(select.options).map((o) => [o.value, o.textContent]);

test("devices: a saved device that is not listed stays selected, shown as unavailable, as text", async () => {
  const run = withBridge({ devices: [{ name: "Speakers", is_default: true }, { name: "<b>Cable</b>", is_default: false }] });
  const select = run.document.getElementById("dev");
  const list = await run.global("fillDevices")(select, "output", "Cable <A>");
  assert.equal(list.length, 2);
  assert.deepEqual(run.sent(), [["devices", { source: "output" }]]);
  assert.deepEqual(options(select), [
    ["", 'common.default_device_named{"name":"Speakers"}'],
    ["Speakers", "Speakers"],
    ["<b>Cable</b>", "<b>Cable</b>"],
    ["Cable <A>", 'common.device_unavailable{"name":"Cable <A>"}'],
  ]);
  assert.equal(select.value, "Cable <A>");
  assert.equal(select.querySelectorAll("b, a").length, 0, "names are text, never markup");
});

test("devices: an empty list, no default, and a failing command", async () => {
  const cases = [
    { answer: [], current: "", first: "common.no_device", returned: 0 },
    { answer: [{ name: "Mic", is_default: false }], current: "Mic", first: "common.default_device", returned: 1 },
    { answer: new Error("no audio"), current: "Cable", first: "common.default_device", returned: undefined },
    { answer: { devices: "nope" }, current: "", first: "common.default_device", returned: undefined },
  ];
  for (const c of cases) {
    const run = withBridge({ devices: c.answer });
    const select = run.document.getElementById("dev");
    const list = await run.global("fillDevices")(select, "mic", c.current);
    assert.equal(list === undefined ? undefined : list.length, c.returned, JSON.stringify(c));
    assert.equal(select.options[0].textContent, c.first, JSON.stringify(c));
    assert.equal(select.value, c.current, "the saved choice stays selected");
  }
});

test("devices: of two overlapping refreshes the older answer never wins, and the user's choice stays", async () => {
  let release = [];
  const answers = [[{ name: "Old", is_default: true }], [{ name: "New", is_default: true }]];
  const run = withBridge({
    devices: () => {
      const answer = answers.shift();
      return new Promise((resolve) => release.push(() => resolve(answer)));
    },
  });
  const select = run.document.getElementById("dev");
  const fill = run.global("fillDevices");
  const first = fill(select, "output", "");
  const second = fill(select, "output", "");
  await flush();
  release[1]();
  await second;
  release[0]();
  await first;
  assert.deepEqual(options(select).map(([value]) => value), ["", "New"]);
  // The user picks while a refresh runs: the answer draws nothing.
  release = [];
  answers.push([{ name: "Later", is_default: true }]);
  const third = fill(select, "output", "");
  await flush();
  select.value = "New";
  release[0]();
  const got = await third;
  assert.equal(got[0].name, "Later");
  assert.equal(select.value, "New");
  assert.deepEqual(options(select).map(([value]) => value), ["", "New"]);
});

test("toast: one element, reused; a later toast's timer replaces the earlier one", () => {
  // The page's timers, run by hand.
  const timers = new Map();
  let now = 0;
  let next = 1;
  const run = withBridge({}, {
    prepare: (w) => {
      w.setTimeout = (fn, ms) => (timers.set(next, { fn, at: now + ms }), next++);
      w.clearTimeout = (id) => timers.delete(id);
    },
  });
  const advance = (ms) => {
    now += ms;
    for (const [id, timer] of Array.from(timers)) if (timer.at <= now) timers.delete(id), timer.fn();
  };
  const toast = run.global("toast");
  const one = toast("<b>one</b>", 20);
  const two = toast(run.global("esc")("<i>two</i>"), 60);
  assert.equal(one, two);
  assert.equal(run.document.querySelectorAll(".toast").length, 1);
  assert.equal(two.textContent, "<i>two</i>");
  assert.equal(two.classList.contains("show"), true);
  advance(35);
  assert.equal(two.classList.contains("show"), true, "the first timer was cancelled");
  advance(25);
  assert.equal(two.classList.contains("show"), false);
  assert.equal(toast("again").classList.contains("show"), true);
  advance(2199);
  assert.equal(two.classList.contains("show"), true, "2.2 s by default");
  advance(1);
  assert.equal(two.classList.contains("show"), false);
});

test("paintRange puts the value's place in per cent", () => {
  const run = withBridge({});
  const input = run.document.getElementById("r");
  assert.equal(run.global("paintRange")(input), 25);
  assert.equal(input.style.getPropertyValue("--p"), "25%");
});

test("titlebar: one bar first in the body, titled and named, its buttons working the window", async () => {
  const run = withBridge({});
  run.global("titlebar")("settings.title");
  run.global("titlebar")("settings.title");
  const bars = run.document.querySelectorAll("body > header.titlebar");
  assert.equal(bars.length, 1);
  assert.equal(run.document.body.firstElementChild, bars[0]);
  assert.equal(bars[0].querySelector(".title").textContent, "settings.title");
  assert.equal(run.document.title, "settings.title");
  bars[0].querySelector("button.close").click();
  bars[0].querySelector("button.min").click();
  await flush();
  const ops = run.sent().map(([name]) => name);
  assert.deepEqual(ops, ["window.setTitle", "window.setTitle", "window.close", "window.minimize"]);
  assert.equal(bars[0].querySelector("button.close").title, "common.close");
});
