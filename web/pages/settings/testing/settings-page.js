// The settings window in jsdom for the tests of its rows: the real page body, catalogue, controls and packs,
// the rows' own scripts loaded where the page loads them, a fake bridge, and a clock the test moves on.
//
//   const p = await openSettings({ answers: { shortcuts_status: LIST }, hash: "#general" });
//   p.clock.advance(2000); p.sent("shortcuts_pause");
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const { WEB, loadPage, fakeBridge, assetFetch, flush } = require("../../../testing/page.js");

const DEFAULTS = JSON.parse(fs.readFileSync(path.join(WEB, "..", "app", "settings", "testdata", "config.json"), "utf8"));
const CAPS = {
  platform: "linux", mobile: false, app_capture: true, meeting_pairs: [], own_key: false, usage_offered: true,
  camera_support: "unsupported", understandable_languages: ["en"], policy: { locked: [] }, version: "0.1.0", updates: true,
};

// fakeClock: timers that run only when the test moves the time on; also the page's own setTimeout.
function fakeClock() {
  let now = 0;
  let next = 1;
  const due = new Map();
  const clock = {
    setTimeout(fn, ms) {
      const id = next++;
      due.set(id, { at: now + (ms || 0), fn });
      return id;
    },
    clearTimeout(id) {
      due.delete(id);
    },
    advance(ms) {
      const end = now + ms;
      for (;;) {
        const ready = [...due.entries()].filter(([, d]) => d.at <= end).sort((a, b) => a[1].at - b[1].at)[0];
        if (!ready) break;
        due.delete(ready[0]);
        now = ready[1].at;
        ready[1].fn();
      }
      now = end;
    },
  };
  return clock;
}

// openSettings: the page in `language` over the settings `over` the defaults, with the capabilities and answers
// given; `save` answers the save dialog (a path or null); `narrow` makes the window narrow; `frame` takes the rows'
// own mounts and starts away, so that the rows keep the catalogue's plain controls.
async function openSettings({
  over = {}, caps = {}, answers = {}, hash = "", save = null, language = "en", narrow = false, frame = false,
} = {}) {
  const settings = Object.assign({}, DEFAULTS, { ui_language: language }, over);
  let saved = Object.assign({}, settings);
  const bridge = fakeBridge(
    Object.assign(
      {
        get_settings: () => Object.assign({}, CAPS, { ui_pack: language }, caps, { settings: Object.assign({}, saved) }),
        save_settings: ({ patch }) => {
          saved = Object.assign({}, saved, patch);
          return { settings: saved, restarting: false };
        },
        update_status: null,
        shortcuts_status: [],
      },
      answers
    )
  );
  const clock = fakeClock();
  // The page's own start is the test's: a root that is not the settings page's.
  const run = loadPage("settings.html", {
    bridge,
    root: ' data-page="settings-test"',
    prepare: (w) => {
      w.fetch = assetFetch;
      w.setTimeout = (fn, ms) => clock.setTimeout(fn, ms);
      w.clearTimeout = (id) => clock.clearTimeout(id);
    },
  });
  if (frame) {
    const mounts = run.global("SETTINGS_ROW_MOUNTS");
    for (const kind of Object.keys(mounts)) delete mounts[kind];
    run.global("SETTINGS_PAGE_STARTS").length = 0;
  }
  if (hash) run.window.history.replaceState(null, "", hash);
  const w = run.window;
  let reloads = 0;
  const handle = await run.global("settingsPage")({
    invoke: bridge.invoke, listen: bridge.listen, win: bridge.window, storage: w.sessionStorage, place: w.location, past: w.history,
    clock, doc: w.document, reload: () => reloads++, narrowQuery: { matches: narrow, addEventListener() {} },
    opener: { openUrl: (url) => (bridge.sent.push(["opener.openUrl", url]), Promise.resolve(null)) },
    files: { save: (options) => (bridge.sent.push(["dialog.save", JSON.parse(JSON.stringify(options))]), Promise.resolve(save)) },
  });
  await flush();
  const doc = w.document;
  return {
    run, doc, bridge, clock, handle, window: w,
    sent: (name) => bridge.sent.filter(([n]) => n === name).map(([, a]) => a),
    $: (id) => doc.getElementById(id),
    key: (target, init) => target.dispatchEvent(new w.KeyboardEvent("keydown", Object.assign({ bubbles: true, cancelable: true }, init))),
    keyUp: (target, init) => target.dispatchEvent(new w.KeyboardEvent("keyup", Object.assign({ bubbles: true, cancelable: true }, init))),
    rows: () => Array.from(doc.querySelectorAll("#fields .row"), (r) => r.dataset.key),
    visible: () => Array.from(doc.querySelectorAll("#fields .row:not([hidden])"), (r) => r.dataset.key),
    search: async (text) => {
      const box = doc.getElementById("search");
      box.value = text;
      box.dispatchEvent(new w.Event("input"));
      await flush();
    },
    setSaved: (over) => (saved = Object.assign({}, saved, over)),
    reloads: () => reloads,
  };
}

module.exports = { openSettings, flush, fakeClock };
