// The set-up window's page in jsdom as setup.html loads it, over a fake bridge (with the folder dialog) and the
// real UI packs: its scripts run in order and boot the page.
//
//   const w = await setupWindow({ models: report, system_check: { warnings: [] } }, { folders: ["/new"] });
//   w.bridge.fire("install", { state: "progress", ... }); await w.settle();
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const { page, fakeBridge, flush } = require("../../shared/testing/page.js");

const WEB = path.join(__dirname, "..", "..");
const HTML = fs.readFileSync(path.join(WEB, "setup.html"), "utf8");
// The page's scripts but the web channel's, which only the program serves; the fake bridge stands in for both.
const SCRIPTS = [...HTML.matchAll(/<script src="([^"]+)"><\/script>/g)]
  .map((m) => m[1])
  .filter((src) => src !== "shared/qwebchannel.js" && src !== "shared/bridge.js")
  .map((src) => path.relative(path.join(WEB, "shared"), path.join(WEB, src)));
const BODY = HTML.replace(/^[\s\S]*<body[^>]*>/, "").replace(/<script[\s\S]*$/, "");

async function setupWindow(answers = {}, options = {}) {
  const bridge = fakeBridge(Object.assign({ get_settings: {}, system_check: { warnings: [] } }, answers));
  const folders = (options.folders || []).slice();
  bridge.dialog = {
    open(request) {
      bridge.sent.push(["dialog.open", JSON.parse(JSON.stringify(request))]);
      return Promise.resolve(folders.length ? folders.shift() : null);
    },
  };
  const run = page(SCRIPTS, {
    root: ' data-page="setup"',
    body: BODY,
    prepare: (w) => {
      w.tavro = bridge;
      w.fetch = async (url) => {
        const file = path.join(WEB, String(url));
        return { ok: true, json: async () => JSON.parse(fs.readFileSync(file, "utf8")) };
      };
      if (options.prepare) options.prepare(w);
    },
  });
  const settle = async () => {
    for (let i = 0; i < 20; i++) await flush();
  };
  await settle();
  const doc = run.document;
  return Object.assign(run, {
    bridge,
    settle,
    page: run.window.eval("setupPage"),
    sent: (name) => bridge.sent.filter(([n]) => n === name).map(([, args]) => args),
    text: (selector) => {
      const e = doc.querySelector(selector);
      return e ? e.textContent.replace(/\s+/g, " ").trim() : null;
    },
    fire: async (event, payload) => {
      bridge.fire(event, payload);
      await settle();
    },
  });
}

module.exports = { setupWindow, SCRIPTS };
