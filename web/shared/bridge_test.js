// The page bridge over a fake program object: calls wait for the channel, each is answered once, answers meant
// for an earlier page are dropped, events reach their listeners parsed, and the script loads as a classic
// script beside others.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const fs = require("node:fs");
const path = require("node:path");
const { JSDOM, VirtualConsole } = require("jsdom");
const { loadPage } = require("../testing/page.js");
const loaded = loadPage("index.html", { through: "shared/bridge.js", bridge: "page" });
const { makeTavroBridge, tavroChannelConnect } = loaded.globals;

// A signal of the program object: connect(handler), fire(...args).
function signal() {
  const handlers = [];
  return {
    connect: (handler) => handlers.push(handler),
    fire: (...args) => handlers.forEach((handler) => handler(...args)),
  };
}

// fakeProgram: the program's bridge object; `sent` records each invoke/operate as [kind, name, args, id].
function fakeProgram() {
  let attached;
  const program = {
    sent: [],
    attachCalls: 0,
    answered: signal(),
    event: signal(),
    attach() {
      program.attachCalls += 1;
      return new Promise((resolve) => (attached = resolve));
    },
    invoke(name, args, id) {
      program.sent.push(["invoke", name, JSON.parse(args), id]);
    },
    invoke_bytes(name, base64, id) {
      program.sent.push(["invoke_bytes", name, base64, id]);
    },
    operate(name, args, id) {
      program.sent.push(["operate", name, JSON.parse(args), id]);
    },
    finishAttach: () => attached(),
    answer: (id, value) => program.answered.fire(id, true, JSON.stringify(value)),
    refuse: (id, text) => program.answered.fire(id, false, text),
  };
  return program;
}

// connected: a bridge whose channel is up and attached.
async function connected() {
  const program = fakeProgram();
  const page = makeTavroBridge((ready) => ready(program));
  program.finishAttach();
  await flush();
  return { program, page };
}

const flush = () => new Promise((resolve) => setImmediate(resolve));

test("calls made before the channel is up wait for it and go out in order", async () => {
  const program = fakeProgram();
  let ready;
  const page = makeTavroBridge((r) => (ready = r));
  const first = page.invoke("get_settings");
  const second = page.invoke("open_window", { label: "saved" });
  await flush();
  assert.deepEqual(program.sent, []);
  ready(program);
  await flush();
  assert.deepEqual(program.sent, [], "nothing goes out before attach() is answered");
  program.finishAttach();
  await flush();
  assert.equal(program.attachCalls, 1);
  assert.deepEqual(program.sent, [
    ["invoke", "get_settings", {}, 1],
    ["invoke", "open_window", { label: "saved" }, 2],
  ]);
  program.answer(2, "shown");
  program.answer(1, { settings: { theme: "dark" } });
  assert.deepEqual(await first, { settings: { theme: "dark" } });
  assert.equal(await second, "shown");
});

test("each call is answered once; errors reject with their text", async () => {
  const { program, page } = await connected();
  const ok = page.invoke("echo", { x: [1, "두", null] });
  const bad = page.invoke("fail");
  program.answer(1, { x: [1, "두", null] });
  program.answer(1, "again"); // a second answer is nobody's
  program.refuse(2, "Command fail not found");
  assert.deepEqual(await ok, { x: [1, "두", null] });
  await assert.rejects(bad, (error) => error === "Command fail not found");
});

test("bytes go as a byte payload in Base64, whatever holds them; other values stay JSON", async () => {
  const { program, page } = await connected();
  const all = new Uint8Array(256).map((_, i) => i);
  const shorts = new Uint16Array([0x0201, 0x0403]);
  page.invoke("take", all);
  page.invoke("take", all.buffer);
  page.invoke("take", new DataView(all.buffer, 254, 2));
  page.invoke("take", shorts.subarray(1));
  page.invoke("take", new Uint8Array(0));
  page.invoke("take", [0, 1]);
  page.operate("event.emit", new Uint8Array([1]));
  await flush();
  const base64 = Buffer.from(all).toString("base64");
  assert.deepEqual(program.sent, [
    ["invoke_bytes", "take", base64, 1],
    ["invoke_bytes", "take", base64, 2],
    ["invoke_bytes", "take", "/v8=", 3],
    ["invoke_bytes", "take", "AwQ=", 4], // the view's bytes only, in the machine's order
    ["invoke_bytes", "take", "", 5],
    ["invoke", "take", [0, 1], 6],
    ["operate", "event.emit", { 0: 1 }, 7], // operations take JSON
  ]);
});

test("answers for calls this page never sent are dropped, also before attach", async () => {
  const program = fakeProgram();
  const page = makeTavroBridge((ready) => ready(program));
  const call = page.invoke("get_settings"); // will be id 1, once sent
  program.answer(1, "meant for the page before"); // arrives before attach()
  program.finishAttach();
  await flush();
  program.answer(7, "unknown id");
  let settled = false;
  call.then(() => (settled = true));
  await flush();
  assert.equal(settled, false);
  program.answer(1, "mine");
  assert.equal(await call, "mine");
});

test("an answer that is not JSON rejects the call", async () => {
  const { program, page } = await connected();
  const call = page.invoke("x");
  program.answered.fire(1, true, "{not json");
  await assert.rejects(call, (error) => error === "the answer is not valid JSON");
});

test("arguments that cannot be sent are refused on the page", async () => {
  const { program, page } = await connected();
  const cyclic = {};
  cyclic.self = cyclic;
  await assert.rejects(page.invoke("x", cyclic), /^the arguments cannot be sent/);
  await assert.rejects(page.invoke("x", () => 1), /^the arguments cannot be sent/);
  await assert.rejects(page.invoke("x", { n: 10n }), /^the arguments cannot be sent/);
  assert.deepEqual(program.sent, []);
});

test("events reach their listeners with parsed payloads until they stop listening", async () => {
  const { program, page } = await connected();
  const seen = [];
  const handler = (e) => seen.push(["a", e]);
  const listening = page.listen("settings", handler);
  const second = page.listen("settings", (e) => seen.push(["b", e.payload]));
  assert.deepEqual(program.sent, [["operate", "event.listen", { event: "settings" }, 1]], "one listen per event");
  program.answer(1, null);
  const stop = await listening;
  await second;

  program.event.fire("settings", JSON.stringify({ theme: "light" }));
  program.event.fire("other", "1");
  assert.deepEqual(seen, [
    ["a", { event: "settings", payload: { theme: "light" } }],
    ["b", { theme: "light" }],
  ]);

  await stop();
  program.event.fire("settings", "2");
  assert.deepEqual(seen.slice(2), [["b", 2]]);
  assert.equal(program.sent.length, 1, "another handler still listens");
});

test("the last handler to go tells the program; a payload that is not JSON is dropped", async () => {
  const { program, page } = await connected();
  const seen = [];
  const handler = (e) => seen.push(e.payload);
  const listening = page.listen("engine", handler);
  program.answer(1, null);
  await listening;
  program.event.fire("engine", "{broken");
  program.event.fire("engine", '{"kind":"partial"}');
  const stopped = page.unlisten("engine", handler);
  await flush();
  assert.deepEqual(program.sent[1], ["operate", "event.unlisten", { event: "engine" }, 2]);
  program.answer(2, null);
  await stopped;
  program.event.fire("engine", '{"kind":"line"}');
  assert.deepEqual(seen, [{ kind: "partial" }]);
});

test("a handler that throws does not stop the others", async () => {
  const { program, page } = await connected();
  const seen = [];
  const errors = [];
  const pageConsole = loaded.window.console; // the page's own console
  const original = pageConsole.error;
  pageConsole.error = (text) => errors.push(text);
  try {
    const one = page.listen("x", () => {
      throw new Error("boom");
    });
    const two = page.listen("x", (e) => seen.push(e.payload));
    program.answer(1, null);
    await Promise.all([one, two]);
    program.event.fire("x", "3");
  } finally {
    pageConsole.error = original;
  }
  assert.deepEqual(seen, [3]);
  assert.deepEqual(errors, ["tavro: a handler of x failed: boom"]);
});

test("a refused listen leaves no handler behind", async () => {
  const { program, page } = await connected();
  const seen = [];
  const listening = page.listen("x", (e) => seen.push(e));
  program.refuse(1, "the event is not a valid event name");
  await assert.rejects(listening, (error) => error === "the event is not a valid event name");
  program.event.fire("x", "1");
  assert.deepEqual(seen, []);
  await assert.rejects(page.listen("x", "not a function"), (error) => error === "the handler is not a function");
});

test("the window, dialog, opener and event operations name the host's operations", async () => {
  const { program, page } = await connected();
  page.window.close();
  page.window.minimize();
  page.window.isFullscreen();
  page.window.setFullscreen(true);
  page.window.setSize(800, 600);
  page.window.setTitle("Tavro 설정");
  page.window.startDragging();
  page.window.startResizeDragging("SouthEast");
  page.dialog.open({ multiple: true });
  page.dialog.save();
  page.opener.openUrl("https://example.org");
  page.emit("hello", { a: 1 });
  page.emitTo("captions", "hello");
  page.operate("window.set_always_on_top", { on: true });
  assert.deepEqual(
    program.sent.map(([kind, name, args]) => [kind, name, args]),
    [
      ["operate", "window.close", {}],
      ["operate", "window.minimize", {}],
      ["operate", "window.is_fullscreen", {}],
      ["operate", "window.set_fullscreen", { fullscreen: true }],
      ["operate", "window.set_size", { width: 800, height: 600 }],
      ["operate", "window.set_title", { title: "Tavro 설정" }],
      ["operate", "window.start_dragging", {}],
      ["operate", "window.start_resize_dragging", { edge: "SouthEast" }],
      ["operate", "dialog.open", { multiple: true }],
      ["operate", "dialog.save", {}],
      ["operate", "opener.open_url", { url: "https://example.org" }],
      ["operate", "event.emit", { event: "hello", payload: { a: 1 } }],
      ["operate", "event.emit_to", { target: "captions", event: "hello", payload: null }],
      ["operate", "window.set_always_on_top", { on: true }],
    ]
  );
});

test("without a channel every call is rejected, also those already waiting", async () => {
  let failed;
  const page = makeTavroBridge((ready, f) => (failed = f));
  const early = page.invoke("get_settings");
  failed("the page bridge is not available");
  await assert.rejects(early, (error) => error === "the page bridge is not available");
  await assert.rejects(page.listen("x", () => {}), (error) => error === "the page bridge is not available");

  let text;
  tavroChannelConnect(
    () => assert.fail("no channel here"),
    (t) => (text = t)
  );
  assert.equal(text, "the page bridge is not available");
});

test("loaded as a classic script, it declares the page's one global over Qt's channel", async () => {
  const program = fakeProgram();
  const page = loadPage("index.html", {
    through: "shared/bridge.js",
    bridge: "page",
    body: "",
    // What Qt and qwebchannel.js give a page.
    prepare: (w) => {
      w.qt = { webChannelTransport: { send() {}, onmessage: null } };
      w.QWebChannel = function (transport, ready) {
        ready({ objects: { tavro: program } });
      };
    },
  });
  const { window, errors } = page;
  const run = (text) => {
    const script = window.document.createElement("script");
    script.textContent = text;
    window.document.body.appendChild(script);
  };
  run('var seen = typeof tavro + "/" + typeof tavro.invoke + "/" + typeof module;');
  assert.equal(window.seen, "object/function/undefined");
  // The scripts of a page share one global scope: a later script may not declare the bridge's name again.
  run("const tavro = 1;");
  assert.equal(errors.length, 1);
  assert.match(errors[0], /tavro/);
  program.finishAttach();
  await flush();
  const call = window.eval('tavro.invoke("echo", {n: 1})');
  assert.deepEqual(program.sent, [["invoke", "echo", { n: 1 }, 1]]);
  program.answer(1, { n: 1 });
  assert.equal((await call).n, 1);
});
