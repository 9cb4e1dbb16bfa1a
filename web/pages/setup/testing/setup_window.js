// The set-up window's page in jsdom as setup.html loads it, over a fake bridge (with the folder dialog) and the
// real UI packs: its scripts run in order and boot the page.
//
//   const w = await setupWindow({ models: report, system_check: { warnings: [] } }, { folders: ["/new"] });
//   w.bridge.fire("install", { state: "progress", ... }); await w.settle();
"use strict";
const { loadPage, fakeBridge, assetFetch, settle: settled } = require("../../../testing/page.js");

async function setupWindow(answers = {}, options = {}) {
  const folders = (options.folders || []).slice();
  const bridge = fakeBridge(
    Object.assign({ get_settings: {}, system_check: { warnings: [] }, "dialog.open": () => (folders.length ? folders.shift() : null) }, answers)
  );
  const run = loadPage("setup.html", {
    bridge,
    prepare: (w) => {
      w.fetch = assetFetch;
      if (options.prepare) options.prepare(w);
    },
  });
  const settle = () => settled(20);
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

module.exports = { setupWindow };
