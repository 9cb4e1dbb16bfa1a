// The page test harness: runs a program of ours with its windows in the private desktop of the X test helper
// (tavro_x_session: Xvfb, openbox, a tray) and drives its pages over the DevTools protocol with puppeteer-core.
//
// Run a page test under the helper, which sets DISPLAY and the session's own home:
//
//   tavro_x_session node --test tests/pages/page_host_test.js
//
//   const harness = require("./harness");
//   const run = await harness.start({ name: "saved-page", program: harness.programs.tavro,
//                                     settings: { ui_language: "ko" }, env: { TAVRO_TEST_SESSION: script } });
//   try {
//     const page = await run.page(/\/saved\.html/);           // a window's page, found in browser.pages()
//     await run.answerDialogs({ save: "/tmp/x/notes.md" });    // the next file dialogs' answers
//     const title = await page.$eval("h1", (e) => e.textContent);
//     await run.screenshot();                                  // <logs>/<name>.png beside <logs>/<name>.log
//   } finally {
//     await run.stop();
//   }
//
// Each run has a home of its own (HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR) with
// TAVRO_CONFIG naming the settings file in it (written from `settings` when given), QTWEBENGINE_REMOTE_DEBUGGING
// on a free port of 127.0.0.1, TAVRO_TEST_DIALOGS naming its dialog answers, and QTWEBENGINE_DISABLE_SANDBOX=1
// only when it runs as root. The program's standard error goes to <logs>/<name>.log. stop() ends the program
// (its whole process group) and removes the home.
"use strict";
const { spawn, execFileSync } = require("node:child_process");
const fs = require("node:fs");
const net = require("node:net");
const os = require("node:os");
const path = require("node:path");
const http = require("node:http");
const { createRequire } = require("node:module");

// puppeteer-core is pinned with the pages' other packages in web/package.json.
const webRequire = createRequire(path.join(__dirname, "..", "..", "web", "package.json"));
const puppeteer = webRequire("puppeteer-core");

// The programs and folders the build hands the tests (ctest sets these).
const programs = {
  tavro: process.env.TAVRO_PROGRAM,
  pageFixtureHost: process.env.TAVRO_PAGE_FIXTURE_HOST,
  shot: process.env.TAVRO_X_SHOT,
  dragSource: process.env.TAVRO_DRAG_SOURCE,
  textClient: process.env.TAVRO_TEXT_CLIENT,
};
const logFolder = process.env.TAVRO_PAGE_LOGS || path.join(os.tmpdir(), "tavro-page-logs");

// freePort: a port of 127.0.0.1 nobody listens on now.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// getJson: the JSON answer at `url`. A browser under the sanitizers on a busy machine can take seconds to answer
// even once its port is open, so each request waits up to 10 s.
function getJson(url) {
  return new Promise((resolve, reject) => {
    const request = http.get(url, { timeout: 10000 }, (response) => {
      let body = "";
      response.on("data", (chunk) => (body += chunk));
      response.on("end", () => {
        try {
          resolve(JSON.parse(body));
        } catch (e) {
          reject(e);
        }
      });
    });
    request.on("timeout", () => request.destroy(new Error("timed out")));
    request.on("error", reject);
  });
}

// protocolTimeout: how long one DevTools call may take before it fails (puppeteer's own is 180 s, longer than a
// page test may run).
const protocolTimeout = 60000;

// hopeless: an error that ends an eventually's waiting at once (the program it waits on has ended).
const hopeless = (message) => Object.assign(new Error(message), { hopeless: true });

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// eventually: polls `check` (which may be async) until it gives a truthy value, which it returns; throws with
// `what` after `timeoutMs`, or at once when `check` throws an error made by `hopeless`.
async function eventually(what, check, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch (e) {
      if (e && e.hopeless) throw e;
      last = e;
    }
    if (Date.now() > deadline) throw new Error("timed out waiting for " + what + (last ? ": " + last.message : ""));
    await sleep(50);
  }
}

// makeHome: a private home with the XDG folders the program uses.
function makeHome() {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "tavro-page-"));
  for (const folder of ["config", "data", "cache", "runtime"]) fs.mkdirSync(path.join(home, folder));
  fs.chmodSync(path.join(home, "runtime"), 0o700);
  return home;
}

// homeEnv: the variables that put a program's home and XDG folders in `home` (a makeHome folder).
function homeEnv(home) {
  return {
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, "config"),
    XDG_DATA_HOME: path.join(home, "data"),
    XDG_CACHE_HOME: path.join(home, "cache"),
    XDG_RUNTIME_DIR: path.join(home, "runtime"),
  };
}

function writeAtomic(file, text) {
  fs.writeFileSync(file + ".tmp", text);
  fs.renameSync(file + ".tmp", file);
}

// The web engine's words when the DevTools port it was given was taken between freePort and its bind.
const PORT_TAKEN = "Cannot start http server for devtools";
const PORT_TRIES = 3;

// start: starts `program` and connects to its pages. Options: name (of the log and the screenshot), program,
// args, env (added to the run's environment), settings (written as the settings file), dialogs (the first
// answers, as answerDialogs takes them), timeoutMs (for the DevTools port to come up; 120 s, for sanitizer
// builds). A program whose DevTools port another process took first is stopped and started afresh on another.
async function start(options, tries = 1) {
  if (!process.env.DISPLAY) throw new Error("no DISPLAY: run page tests under tavro_x_session");
  if (!options.program) throw new Error("no program to run for " + options.name);
  fs.mkdirSync(logFolder, { recursive: true });
  const logPath = path.join(logFolder, options.name + ".log");
  const log = fs.openSync(logPath, "w");
  const home = makeHome();
  const configFile = path.join(home, "config", "tavro", "config.json");
  fs.mkdirSync(path.dirname(configFile), { recursive: true });
  if (options.settings) writeAtomic(configFile, JSON.stringify(options.settings, null, 2));
  const dialogsFile = path.join(home, "dialogs.json");
  writeAtomic(dialogsFile, JSON.stringify(options.dialogs || {}));
  const port = await freePort();

  const env = {
    ...process.env,
    ...homeEnv(home),
    TAVRO_CONFIG: configFile,
    TAVRO_TEST_DIALOGS: dialogsFile,
    QTWEBENGINE_REMOTE_DEBUGGING: "127.0.0.1:" + port,
    QT_LOGGING_RULES: "qt.webenginecontext.info=false",
    ...(options.env || {}),
  };
  // Chromium refuses its sandbox to root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = "1";
  else delete env.QTWEBENGINE_DISABLE_SANDBOX;

  const child = spawn(options.program, options.args || [], {
    env,
    detached: true, // its own process group, so stop() ends the web engine's helpers too
    stdio: ["ignore", "ignore", "pipe"],
  });
  let errors = "";
  let exited = null;
  // The program's last lines can arrive after its exit: the log stays open until its standard error has closed.
  let logOpen = true;
  let streamsClosed = false;
  child.stderr.on("data", (chunk) => {
    errors += chunk.toString();
    if (logOpen) fs.writeSync(log, chunk);
  });
  child.on("close", () => (streamsClosed = true));
  child.on("exit", (code, signal) => (exited = { code, signal }));
  // A program that cannot be started at all ends the run's waits with the reason, not the test file.
  child.on("error", (error) => (exited = exited || { error: error.message }));

  const run = {
    name: options.name,
    home,
    logPath,
    child,
    browser: null,
    errors: () => errors,
    exited: () => exited,
    answerDialogs: (answers) => writeAtomic(dialogsFile, JSON.stringify(answers)),
    waitForLog: (pattern, timeoutMs = 10000) =>
      eventually("the log line " + pattern, () => (typeof pattern === "string" ? errors.includes(pattern) : pattern.test(errors)), timeoutMs),
    page: (match, timeoutMs = 60000) => findPage(run, match, timeoutMs),
    pages: () => run.browser.pages(),
    screenshot: (suffix = "") => screenshot(run, suffix),
    stop: () => stop(run),
    streamsClosed: () => streamsClosed,
    closeLog: () => {
      logOpen = false;
      try {
        fs.closeSync(log);
      } catch (e) {
        // closed already
      }
    },
  };
  try {
    // The address the program itself printed, with its browser's id: a port picked beforehand can be taken by
    // a page test starting beside this one, and its browser would refuse our id instead of being driven by us.
    const address = "ws://127.0.0.1:" + port + "/devtools/browser/";
    const endpoint = await eventually(
      "the DevTools port of " + options.name,
      async () => {
        if (exited) throw hopeless("the program ended (" + JSON.stringify(exited) + "):\n" + errors);
        if (errors.includes(PORT_TAKEN)) throw Object.assign(hopeless("the DevTools port " + port + " was taken"), { portTaken: true });
        const line = errors.split("\n").find((l) => l.includes("DevTools listening on " + address));
        return line && (await getJson("http://127.0.0.1:" + port + "/json/version")) && line.slice(line.indexOf(address)).trim();
      },
      options.timeoutMs || 120000
    );
    const version = await getJson("http://127.0.0.1:" + port + "/json/version");
    run.connect = () => puppeteer.connect({ browserWSEndpoint: endpoint, defaultViewport: null, protocolTimeout });
    run.browser = await run.connect();
    run.earlierBrowsers = [];
    run.userAgent = version["User-Agent"] || "";
  } catch (e) {
    await run.stop();
    if (e.portTaken && tries < PORT_TRIES) return start(options, tries + 1);
    throw e;
  }
  return run;
}

// findPage: the first page whose address matches `match` (a RegExp, or a text the address ends with), once its
// document has loaded. Only the matching window is attached: browser.pages() attaches to every window, and one
// whose renderer is still starting on a loaded machine holds all of them.
async function findPage(run, match, timeoutMs) {
  try {
    return await findLoadedPage(run, match, timeoutMs, false);
  } catch (e) {
    // A window whose document was replaced while the page was being attached (its renderer swapped on a loaded
    // machine) leaves this connection's page on a detached frame for good: once, attach afresh.
    if (!/detached Frame/.test(e.message)) throw e;
    run.earlierBrowsers.push(run.browser); // its pages stay in use
    run.browser = await run.connect();
    return findLoadedPage(run, match, timeoutMs, true);
  }
}

async function findLoadedPage(run, match, timeoutMs, reconnectedBefore) {
  const matches = (url) => (match instanceof RegExp ? match.test(url) : url.endsWith(match));
  let reconnected = reconnectedBefore;
  const page = await eventually(
    "a page at " + match,
    async () => {
      if (run.exited()) throw hopeless("the program ended:\n" + run.errors());
      const target = run.browser.targets().find((t) => t.type() === "page" && matches(t.url()));
      if (!target) return null;
      try {
        return await target.page();
      } catch (e) {
        // A stuck attach stays stuck on this connection (the target keeps its failed page): once, start afresh.
        if (reconnected) throw e;
        reconnected = true;
        run.earlierBrowsers.push(run.browser); // its pages stay in use
        run.browser = await run.connect();
        throw e;
      }
    },
    timeoutMs
  );
  // A loaded machine can hold a window's subresources for a long while: the load gets the same time as the
  // search, and a page that never completes says how far it got.
  let state = "unknown";
  await eventually(
    "the page at " + match + " to load",
    async () => {
      state = await page.evaluate(() => document.readyState).catch((e) => "unreachable (" + e.message + ")");
      if (/detached Frame/.test(state)) throw hopeless("its document is " + state);
      return state === "complete";
    },
    timeoutMs
  ).catch((e) => {
    throw new Error(e.message + " (its document is " + state + ")");
  });
  return page;
}

// screenshot: the whole private screen, as a person sees it, saved beside the log; then the look check of the
// pages it shows (look.js), which throws when one is not readable.
async function screenshot(run, suffix) {
  const file = path.join(logFolder, run.name + suffix + ".png");
  if (!programs.shot) throw new Error("no screenshot tool (TAVRO_X_SHOT)");
  execFileSync(programs.shot, [file], { timeout: 20000 });
  await require("./look").check(await shownPages(run), run.name + suffix);
  return file;
}

// shownPages: the run's pages whose windows are on the screen now. A window whose renderer is still starting is
// given 10 s to be attached, then left out.
async function shownPages(run) {
  const shown = [];
  const within = (promise, ms) => Promise.race([promise.catch(() => null), sleep(ms).then(() => null)]);
  for (const target of run.browser.targets().filter((t) => t.type() === "page")) {
    const page = await within(target.page(), 10000);
    if (!page) continue;
    const visible = await page.evaluate(() => document.visibilityState === "visible" && document.readyState === "complete").catch(() => false);
    if (visible) shown.push(page);
  }
  return shown;
}

async function stop(run) {
  for (const browser of [...(run.earlierBrowsers || []), run.browser].filter(Boolean)) {
    try {
      browser.disconnect();
    } catch (e) {
      // the program may have gone already
    }
  }
  run.browser = null;
  if (run.child && run.exited() === null && run.child.pid) {
    try {
      process.kill(-run.child.pid, "SIGTERM");
    } catch (e) {
      // already gone
    }
    const deadline = Date.now() + 5000;
    while (run.exited() === null && Date.now() < deadline) await sleep(50);
    if (run.exited() === null) {
      try {
        process.kill(-run.child.pid, "SIGKILL");
      } catch (e) {
        // already gone
      }
      while (run.exited() === null) await sleep(20);
    }
  }
  // A helper of the web engine may keep the stream open a little longer; its lines are not waited for past 2 s.
  const closing = Date.now() + 2000;
  while (!run.streamsClosed() && Date.now() < closing) await sleep(20);
  run.closeLog();
  fs.rmSync(run.home, { recursive: true, force: true });
  // A page part refused at mount for a hook its page forgot (the pages' needHooks) fails the test that ran it.
  const refused = run.errors().split("\n").find((line) => line.includes(": the page gives no "));
  if (refused) throw new Error("a part of a page was refused at mount: " + refused.trim());
}

// bridged: the page's bridge, run in the page from the program's own scripts when the page brought none. Until
// the captions page is built the window shows the web engine's page for a missing address, which has no channel
// to the program: the window then goes to a document of the program's origin, whose text is each script.
async function bridged(page) {
  if (await page.evaluate(() => typeof tavro === "object")) return;
  const scripts = [];
  for (const script of ["shared/qwebchannel.js", "shared/bridge.js"]) {
    await page.goto("tavro://app/" + script);
    scripts.push(await page.evaluate(() => document.body.innerText));
  }
  for (const script of scripts) await page.evaluate(script);
  await eventually("the page's bridge", () => page.evaluate(() => typeof tavro === "object"));
}

// setUpDone: the settings of a program whose set-up is done: its model files exist in `folder` (empty: only
// their existence counts), the notices are accepted, and nothing is prepared at open.
function setUpDone(folder) {
  const file = (name) => {
    const at = path.join(folder, name);
    fs.mkdirSync(path.dirname(at), { recursive: true });
    fs.writeFileSync(at, "");
    return at;
  };
  return {
    asr_model: file("models/parakeet.onnx"),
    llama_server: file("llama/llama-server"),
    translation_model: file("models/translate.gguf"),
    notice_accepted: 4,
    adult_confirmed: true,
    prepare_at_open: false,
  };
}

// roleOf: the role the browser's accessibility tree gives the element at `selector`, as a screen reader reads it.
async function roleOf(page, selector) {
  const node = await page.accessibility.snapshot({ root: await page.$(selector), interestingOnly: false });
  return node && node.role;
}

// painted: resolves once the page has drawn two frames and the desktop had a moment to show them, so that a
// screenshot shows what the page holds now.
async function painted(page) {
  // Two frames, or two seconds when the web engine draws none (a window the desktop holds back draws no frame,
  // and a wait for one held the DevTools call until its time-out).
  await page.evaluate(
    () =>
      new Promise((resolve) => {
        setTimeout(resolve, 2000);
        requestAnimationFrame(() => requestAnimationFrame(resolve));
      })
  );
  await sleep(300);
}

// openedWindow: asks the program, from the bridged page `live`, to open the window `label`, and answers its page
// (`html`, "/<label>.html" by default) once drawn (the page's ready mark).
async function openedWindow(run, live, label, html = "/" + label + ".html") {
  await live.evaluate((name) => tavro.invoke("open_window", { label: name }), label);
  const page = await run.page(html);
  await eventually("the " + label + " page drawn", () => page.evaluate(() => document.documentElement.dataset.ready === "1"));
  return page;
}

// savedSettings: the run's settings file as the program wrote it, or null while there is none.
function savedSettings(run) {
  try {
    return JSON.parse(fs.readFileSync(path.join(run.home, "config", "tavro", "config.json"), "utf8"));
  } catch (e) {
    return null;
  }
}

// quickened: a copy of the scripted session's script `script` (a file of meetings/, or an absolute path) whose
// every line comes `factor` times sooner, for a test whose checks need the script's order and not its pace;
// answers ("on" lines) are copied as they are. The copy is removed after the test `t`.
function quickened(t, script, factor) {
  const from = path.isAbsolute(script) ? script : path.join(__dirname, "meetings", script);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "tavro-quick-"));
  undo(t, () => fs.rmSync(folder, { recursive: true, force: true }));
  const lines = fs.readFileSync(from, "utf8").split("\n").filter((l) => l.trim() !== "");
  const quick = lines.map((l) => {
    const step = JSON.parse(l);
    if (typeof step.after_ms === "number") step.after_ms = Math.round(step.after_ms / factor);
    return JSON.stringify(step);
  });
  const out = path.join(folder, path.basename(from));
  fs.writeFileSync(out, quick.join("\n") + "\n");
  return out;
}

// captionsMeeting: the real program in an online meeting replaying the script `script` (a file of meetings/, or
// an absolute path), its captions page started and three lines of the meeting shown. Stopped and cleaned after
// the test `t`.
// `more(folder)` gives settings of the test's own on top, `env` variables of its own.
async function captionsMeeting(t, name, script, more = () => ({}), env = {}) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "tavro-" + name + "-"));
  undo(t, () => fs.rmSync(folder, { recursive: true, force: true }));
  const run = await start({
    name,
    program: programs.tavro,
    settings: {
      ...setUpDone(folder),
      ui_language: "en",
      profile: "meeting",
      mode: "online",
      source: "system",
      auto_listen: false,
      caption_position: "floating",
      ...more(folder),
    },
    env: { TAVRO_TEST_SESSION: path.isAbsolute(script) ? script : path.join(__dirname, "meetings", script), ...env },
  });
  undo(t, () => run.stop());
  const page = await run.page(/^tavro:\/\/app\/(index\.html)?$/);
  await eventually("the captions page started", () => page.evaluate(() => document.documentElement.dataset.ready === "1"));
  await eventually("the lines of the meeting", () => page.evaluate(() => document.querySelectorAll("#hist .r").length >= 3), 30000);
  return { run, page };
}

// shareStarted: the captions page's sharing card opened from the More menu and started with its button
// `startId` ("sharing-start" for a meeting, "talk-start" for a talk); resolves to the address it shows.
async function shareStarted(page, startId) {
  await page.evaluate(() => document.getElementById("more-tool").click());
  await eventually("the menu open", () => page.evaluate(() => !document.getElementById("more-menu").hidden));
  await page.evaluate(() => document.querySelector('#more-menu [data-src="share-tool"]').click());
  await eventually("the sharing card", () => page.evaluate(() => !document.getElementById("sharing").hidden), 15000);
  await page.evaluate((id) => document.getElementById(id).click(), startId);
  await eventually("the address", () => page.evaluate(() => !document.getElementById("sharing-on").hidden), 15000);
  return page.evaluate(() => document.getElementById("sharing-url").textContent);
}

// undo: `step` run after the test `t`. A test's steps run in the reverse of the order they were given, so that
// what was set up last goes first (a program stops before the folders it writes in are removed), and every one
// runs even when one before it failed; the first failure then fails the test. node:test's own after hooks run in
// the order given and stop at the first that throws, which left a program running, its folders half gone.
const undoSteps = new WeakMap();
function undo(t, step) {
  let steps = undoSteps.get(t);
  if (!steps) {
    steps = [];
    undoSteps.set(t, steps);
    t.after(async () => {
      let failed = null;
      while (steps.length > 0) {
        try {
          await steps.pop()();
        } catch (e) {
          failed = failed || e;
        }
      }
      if (failed) throw failed;
    });
  }
  steps.push(step);
}

module.exports = { webRequire, start, undo, eventually, hopeless, sleep, programs, logFolder, makeHome, homeEnv, bridged, setUpDone, painted, roleOf, openedWindow, savedSettings, quickened, captionsMeeting, shareStarted };
