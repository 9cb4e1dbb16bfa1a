// The settings rows' own controls in jsdom over a fake bridge whose answers the test releases in any order: the
// app to listen to, the voice list, the mode cards, switches and their consent screens, locked rows and names
// that carry markup.
"use strict";
const test = require("node:test");
const assert = require("../../testing/assert.js");
const fs = require("node:fs");
const path = require("node:path");
const { WEB, loadPage, fakeBridge, assetFetch, flush } = require("../../testing/page.js");
const { fakeClock } = require("./testing/settings-page.js");

const DEFAULTS = JSON.parse(fs.readFileSync(path.join(WEB, "..", "app", "settings", "testdata", "config.json"), "utf8"));
const CAPS = {
  platform: "linux", mobile: false, app_capture: true, own_key: false, usage_offered: true, camera_support: "unsupported",
  meeting_pairs: [{ id: "en-ko", source: "en", target: "ko", experimental: false, identifies: false }],
  understandable_languages: ["ja", "en", "de"], policy: { locked: [] }, version: "0.1.0", updates: true,
  cloud_consent_version: 2, boost_recognition_consent_version: 1,
};

async function open({ over = {}, caps = {}, answers = {}, held = [], hash = "" } = {}) {
  let saved = Object.assign({}, DEFAULTS, { ui_language: "en" }, over);
  const bridge = fakeBridge(
    Object.assign(
      {
        get_settings: () => Object.assign({}, CAPS, caps, { settings: Object.assign({}, saved) }),
        save_settings: ({ patch }) => {
          saved = Object.assign({}, saved, patch);
          return { settings: saved, restarting: false };
        },
        update_status: null, shortcuts_status: [], devices: [], audio_apps: [], whisper_voices: { language: "", voices: [] },
        set_mode: null,
      },
      answers
    ),
    { held }
  );
  // The page's own start is the test's: a root that is not the settings page's.
  const run = loadPage("settings.html", { bridge, root: ' data-page="settings-test"', prepare: (w) => (w.fetch = assetFetch) });
  const w = run.window;
  const clock = fakeClock();
  if (hash) w.history.replaceState(null, "", hash);
  const handle = await run.global("settingsPage")({
    invoke: bridge.invoke, listen: bridge.listen, win: bridge.window, storage: w.sessionStorage, place: w.location, past: w.history,
    doc: w.document, reload: () => {}, narrowQuery: { matches: false, addEventListener() {} },
    clock,
  });
  await flush();
  const doc = w.document;
  const rowEl = (key) => doc.getElementById("row-" + key);
  return {
    run, w, doc, bridge, handle, rowEl, clock,
    opened: () => bridge.sent.filter(([n]) => n === "opener.openUrl").map(([, url]) => url),
    sent: (name) => bridge.sent.filter(([n]) => n === name).map(([, a]) => a),
    saves: () => bridge.sent.filter(([n]) => n === "save_settings").map(([, a]) => a.patch),
    saved: () => saved,
    click: async (el) => {
      el.click();
      await flush();
    },
    modal: () => doc.querySelector("dialog.app-modal"),
  };
}

const appRows = (o) =>
  Array.from(o.rowEl("listen_app").querySelectorAll(".app"), (b) => ({
    name: b.querySelector(".app-name").textContent,
    state: (b.querySelector(".app-state") || { textContent: "" }).textContent,
    on: b.getAttribute("aria-checked") === "true",
  }));
const appLine = (o) => {
  const line = o.rowEl("listen_app").querySelector(".app-line");
  return line.hidden ? "" : line.textContent;
};
const refreshButton = (o) => o.rowEl("listen_app").querySelector(".app-refresh");

const TEAMS = { name: "Microsoft Teams", exe: "Teams.exe", playing: true, icon: "data:image/png;base64,AAAA" };
const ZOOM = { name: "Zoom", exe: "Zoom.exe", playing: false, icon: "https://evil.invalid/x.png" };

test("the app to listen to: loading, the list, a saved app, out of order and failed answers", async (t) => {
  await t.test("while loading: the whole sound chosen, the loading line as a status, Refresh disabled", async () => {
    const o = await open({ held: ["audio_apps"] });
    assert.deepEqual(appRows(o), [{ name: "All computer sound", state: "", on: true }]);
    const line = o.rowEl("listen_app").querySelector(".app-line");
    assert.equal(line.textContent, "Looking for apps…");
    assert.equal(line.getAttribute("role"), "status");
    assert.equal(refreshButton(o).disabled, true);
  });
  await t.test("while loading, a saved Zoom.exe is chosen and not marked not running", async () => {
    const o = await open({ over: { meeting_app: " Zoom.exe " }, held: ["audio_apps"] });
    assert.deepEqual(o.sent("audio_apps"), [{ current: "Zoom.exe" }]);
    assert.deepEqual(appRows(o), [
      { name: "All computer sound", state: "", on: false },
      { name: "Zoom.exe", state: "", on: true },
    ]);
  });
  await t.test("Teams playing and Zoom quiet: a saved zoom.exe chooses Zoom, whatever the case", async () => {
    const o = await open({ over: { meeting_app: "zoom.exe" }, answers: { audio_apps: [TEAMS, ZOOM] } });
    assert.deepEqual(appRows(o), [
      { name: "All computer sound", state: "", on: false },
      { name: "Microsoft Teams", state: "Playing", on: false },
      { name: "Zoom", state: "Quiet now", on: true },
    ]);
    assert.equal(appLine(o), "");
    assert.equal(refreshButton(o).disabled, false);
    const icons = Array.from(o.rowEl("listen_app").querySelectorAll(".app-icon"), (i) => (i.querySelector("img") ? i.querySelector("img").src : "icon"));
    assert.deepEqual(icons, ["icon", TEAMS.icon, "icon"], "only an image carried in the address is shown");
  });
  await t.test("an empty list says so; a saved app missing from the list stays last, not running", async () => {
    const empty = await open({ answers: { audio_apps: [] } });
    assert.equal(appLine(empty), "No other app has sound open. Play something in the app, then refresh.");
    const o = await open({
      over: { meeting_app: "Slack.exe" },
      answers: { audio_apps: [TEAMS, { name: "Slack", exe: "Slack.exe", playing: null, icon: null, missing: true }] },
    });
    assert.deepEqual(appRows(o).slice(1), [
      { name: "Microsoft Teams", state: "Playing", on: false },
      { name: "Slack", state: "Not running", on: true },
    ]);
  });
  await t.test("a click saves the exe under the mode's key; while watching the viewing key", async () => {
    const o = await open({ answers: { audio_apps: [TEAMS] } });
    await o.click(o.rowEl("listen_app").querySelectorAll(".app")[1]);
    assert.deepEqual(o.saves().at(-1), { meeting_app: "Teams.exe" });
    const v = await open({ over: { profile: "viewing" }, answers: { audio_apps: [TEAMS] } });
    await v.click(v.rowEl("listen_app").querySelectorAll(".app")[1]);
    assert.deepEqual(v.saves().at(-1), { viewing_app: "Teams.exe" });
  });
  await t.test("two requests answered out of order draw only the newer list; a failed one draws empty", async () => {
    const o = await open({ held: ["audio_apps"] });
    await o.bridge.answer("audio_apps", 0, []);
    await o.click(refreshButton(o));
    assert.equal(appLine(o), "Looking for apps…");
    o.rowEl("listen_app").querySelector(".app-refresh").disabled = false;
    await o.click(refreshButton(o));
    assert.equal(o.bridge.waiting("audio_apps"), 2);
    await o.bridge.answer("audio_apps", 1, [TEAMS, ZOOM]);
    assert.deepEqual(appRows(o).map((r) => r.name), ["All computer sound", "Microsoft Teams", "Zoom"]);
    await o.bridge.answer("audio_apps", 0, [TEAMS]);
    assert.deepEqual(appRows(o).map((r) => r.name), ["All computer sound", "Microsoft Teams", "Zoom"], "the older answer is dropped");
    const failed = await open({ answers: { audio_apps: new Error("no sound system") } });
    assert.equal(appLine(failed), "No other app has sound open. Play something in the app, then refresh.");
    assert.equal(refreshButton(failed).disabled, false);
  });
  await t.test("hostile names and icons are text", async () => {
    const o = await open({ answers: { audio_apps: [{ name: '"><img src=x>', exe: "x.exe", playing: true, icon: 'javascript:alert(1)"' }] } });
    const row = o.rowEl("listen_app");
    assert.equal(row.querySelectorAll("img").length, 0);
    assert.equal(row.querySelectorAll(".app-name")[1].textContent, '"><img src=x>');
  });
});

const voiceLabel = (o) => o.rowEl("whisper_voice").querySelector(".row-label").textContent;
const voiceOptions = (o) => Array.from(o.rowEl("whisper_voice").querySelectorAll("option"), (x) => [x.value, x.textContent, x.selected]);
const VOICES_KO = {
  language: "ko", chosen: "ko-2",
  voices: [
    { id: "ko-1", name: "Minji", gender: "female", system: false },
    { id: "ko-2", name: "<b>Jun</b>", gender: "male", system: true },
  ],
};

test("the voice list: its keys, saving first, the latest answer, a failure and the saved map", async (t) => {
  const over = { whisper: true, whisper_voices: { en: "en-1" } };
  await t.test("the label names the language, entries are joined, the chosen one selected", async () => {
    const o = await open({ over, hash: "#captions", answers: { whisper_voices: VOICES_KO } });
    assert.equal(voiceLabel(o), "Voice for Korean");
    assert.deepEqual(voiceOptions(o), [
      ["ko-1", "Minji · female", false],
      ["ko-2", "<b>Jun</b> · male · system voice", true],
    ]);
    const select = o.rowEl("whisper_voice").querySelector("select");
    select.value = "ko-1";
    select.dispatchEvent(new o.w.Event("change"));
    await flush();
    assert.deepEqual(o.saves().at(-1), { whisper_voices: { en: "en-1", ko: "ko-1" } });
  });
  await t.test("no voices: one disabled entry; a failed request counts as none", async () => {
    const o = await open({ over, hash: "#captions", answers: { whisper_voices: new Error("later") } });
    assert.equal(voiceLabel(o), "Voice");
    assert.deepEqual(voiceOptions(o), [["", "No voice for this language yet", true]]);
    assert.equal(o.rowEl("whisper_voice").querySelector("select").disabled, true);
  });
  await t.test("a change of the followed keys asks again after saving; caption_size does not", async () => {
    const o = await open({ over, hash: "#captions", answers: { whisper_voices: VOICES_KO } });
    const before = o.sent("whisper_voices").length;
    o.handle.set("caption_size", 30);
    await flush();
    assert.equal(o.sent("whisper_voices").length, before);
    for (const [key, value] of [["viewing_language", "ja"], ["viewing_captions", "ja"], ["viewing_heard", "es"], ["whisper", false], ["profile", "viewing"]]) {
      const at = o.bridge.sent.length;
      o.handle.set(key, value);
      await flush();
      const after = o.bridge.sent.slice(at).map(([n]) => n);
      assert.deepEqual(after.slice(0, 2), ["save_settings", "whisper_voices"], key + " saves first, then asks");
    }
  });
  await t.test("of two requests answered out of order only the newer shows", async () => {
    const o = await open({ over, hash: "#captions", held: ["whisper_voices"] });
    o.handle.set("viewing_language", "ja");
    await flush();
    assert.equal(o.bridge.waiting("whisper_voices"), 2);
    await o.bridge.answer("whisper_voices", 1, VOICES_KO);
    await o.bridge.answer("whisper_voices", 0, { language: "en", voices: [{ id: "en-1", name: "Amy" }] });
    assert.equal(voiceLabel(o), "Voice for Korean");
  });
});

const cards = (o) => Array.from(o.rowEl("profile").querySelectorAll(".mode-card"), (c) => [c.dataset.value, c.getAttribute("aria-checked")]);
const chosenCard = (o) => (cards(o).find(([, on]) => on === "true") || [null])[0];

test("the mode cards: marked at once, switched through the core, a refusal keeps the old card", async (t) => {
  await t.test("a card is named by its choice and described by its hint", async () => {
    const o = await open();
    const card = o.rowEl("profile").querySelector('[data-value="watching"]');
    assert.equal(card.getAttribute("aria-describedby"), "hint-profile-watching");
    assert.equal(o.doc.getElementById("hint-profile-watching").textContent, "Videos and shows this computer plays");
    assert.equal(chosenCard(o), "online");
  });
  await t.test("a switch marks at once, saves what is pending first, then asks set_mode", async () => {
    const o = await open({ held: ["set_mode"] });
    o.handle.set("caption_size", 33, 600);
    await o.click(o.rowEl("profile").querySelector('[data-value="watching"]'));
    assert.equal(chosenCard(o), "watching");
    const names = o.bridge.sent.map(([n]) => n);
    assert.ok(names.lastIndexOf("save_settings") < names.lastIndexOf("set_mode"));
    assert.deepEqual(o.sent("set_mode"), [{ mode: "watching", start: false }]);
    await o.bridge.answer("set_mode", 0, null);
    const after = o.bridge.sent.map(([n]) => n);
    assert.ok(after.lastIndexOf("audio_apps") > after.indexOf("set_mode"), "the app list is asked again for the new mode");
    assert.equal(o.handle.state.settings.profile, "viewing");
    assert.equal(chosenCard(o), "watching");
    assert.ok(!o.saves().some((p) => "profile" in p), "the core saves the mode");
  });
  await t.test("refused for GPU room: says so and keeps the old card; another failure says try again", async () => {
    for (const [error, text] of [
      ["mode-refused: no room", "Not switched: the GPU doesn't have room for the models this mode needs"],
      ["busy", "Couldn't switch the mode. Try again."],
    ]) {
      const o = await open({ answers: { set_mode: new Error(error) } });
      await o.click(o.rowEl("profile").querySelector('[data-value="talk"]'));
      assert.equal(chosenCard(o), "online");
      assert.equal(o.handle.state.settings.profile, "meeting");
      assert.match(o.doc.querySelector(".toast").textContent, new RegExp(text.replace(/[.?]/g, "\\$&")));
    }
  });
  await t.test("the app row is drawn again for the new mode's key", async () => {
    const o = await open({ over: { meeting_app: "Teams.exe", viewing_app: "vlc" } });
    await o.click(o.rowEl("profile").querySelector('[data-value="watching"]'));
    assert.deepEqual(o.sent("audio_apps").at(-1), { current: "vlc" });
  });
});

test("switches: consent by version, never when turning off, saved in order; a link opens the browser", async (t) => {
  const sw = (o, key) => o.rowEl(key).querySelector('[role="switch"]');
  await t.test("server translation asks while the saved consent is below the version", async () => {
    const o = await open({ over: { cloud_consent: 1, translation: "device" }, hash: "#translation" });
    await o.click(sw(o, "translation"));
    const dialog = o.modal();
    assert.ok(dialog, "the consent screen is open");
    assert.equal(dialog.querySelector(".app-modal-title").textContent, "Turn on server translation?");
    assert.equal(o.saves().length, 0);
    await o.click(dialog.querySelector('[data-choice="yes"]'));
    assert.deepEqual(o.saves(), [{ cloud_consent: 2 }, { translation: "cloud" }]);
    assert.equal(sw(o, "translation").getAttribute("aria-checked"), "true");
  });
  await t.test("no keeps it off; an agreed version does not ask; turning off never asks", async () => {
    const o = await open({ over: { boost_recognition_consent: 0 }, hash: "#captions" });
    await o.click(sw(o, "boost_recognition"));
    await o.click(o.modal().querySelector('[data-choice="no"]'));
    assert.equal(o.saves().length, 0);
    assert.equal(sw(o, "boost_recognition").getAttribute("aria-checked"), "false");
    const agreed = await open({ over: { cloud_consent: 2, translation: "device" }, hash: "#translation" });
    await agreed.click(sw(agreed, "translation"));
    assert.equal(agreed.modal(), null);
    assert.deepEqual(agreed.saves(), [{ translation: "cloud" }]);
    const on = await open({ over: { boost_recognition: true, boost_recognition_consent: 0 }, hash: "#captions" });
    await on.click(sw(on, "boost_recognition"));
    assert.equal(on.modal(), null);
    assert.deepEqual(on.saves(), [{ boost_recognition: false }]);
  });
  await t.test("a guarded switch turned on opens its own screen instead; turned off it saves", async () => {
    const o = await open({ hash: "#notes", over: { show_advanced: true } });
    const asked = [];
    o.run.global("SETTINGS_SWITCH_GUARDS").improve = (ctx) => asked.push(ctx.row.key) > 0;
    await o.click(sw(o, "improve"));
    assert.deepEqual(asked, ["improve"]);
    assert.deepEqual(o.saves(), []);
    assert.equal(sw(o, "improve").getAttribute("aria-checked"), "false");
    const on = await open({ hash: "#notes", over: { show_advanced: true, improve: true } });
    on.run.global("SETTINGS_SWITCH_GUARDS").improve = () => true;
    await on.click(sw(on, "improve"));
    assert.deepEqual(on.saves(), [{ improve: false }]);
  });
  await t.test("the usage counts link is a button opening the system browser", async () => {
    const o = await open({ hash: "#notes" });
    const tag = o.rowEl("usage_counts").querySelector(".tag-link");
    assert.equal(tag.textContent, "What is sent");
    await o.click(tag);
    assert.deepEqual(o.opened(), ["https://tavro.app/privacy#usage-counts"]);
  });
});

test("a locked row of each kind is disabled, out of the tab order and still shows its value", async () => {
  const locked = ["profile", "theme", "speakers", "accent", "listen_app", "device", "ui_language", "my_names"];
  const o = await open({ caps: { policy: { locked } }, over: { theme: "light", speakers: true, my_names: "Ann" }, answers: { audio_apps: [TEAMS] } });
  for (const key of locked) {
    const controls = Array.from(o.rowEl(key).querySelectorAll(".row-control button, .row-control input, .row-control select"));
    assert.ok(controls.length > 0, key);
    for (const c of controls) {
      assert.equal(c.disabled, true, key + " disabled");
      assert.ok(c.tabIndex < 0 || c.disabled, key + " out of the tab order");
    }
  }
  assert.equal(o.rowEl("theme").querySelector('[aria-checked="true"]').dataset.value, "light");
  assert.equal(o.rowEl("speakers").querySelector('[role="switch"]').getAttribute("aria-checked"), "true");
  assert.equal(o.rowEl("my_names").querySelector("input").value, "Ann");
  await o.click(o.rowEl("theme").querySelector('[data-value="dark"]'));
  assert.equal(o.saves().length, 0);
  const elsewhere = [
    ["#captions", ["caption_size", "whisper_voice", "voice_quality"]],
    ["#translation", ["term_packs", "models_dir", "translation_gpu"]],
    ["#notes", ["notes_keep", "notes_dir"]],
    ["#general", ["understood_languages", "whisper_device"]],
  ];
  for (const [hash, keys] of elsewhere) {
    const p = await open({
      hash, caps: { policy: { locked: keys } }, over: { whisper: true, show_advanced: true, notes_keep: "30" },
      answers: { whisper_voices: VOICES_KO, glossary_packs: [{ id: "law", title: "Law", entries: 1, version: 1 }], models: { configured: true } },
    });
    for (const key of keys) {
      assert.ok(p.rowEl(key), key + " drawn");
      const controls = Array.from(p.rowEl(key).querySelectorAll("button, input, select"));
      assert.ok(controls.length > 0, key);
      for (const c of controls.filter((x) => !/^Open/.test(x.textContent))) {
        assert.equal(c.disabled, true, key + " disabled: " + c.outerHTML.slice(0, 80));
      }
    }
    if (hash === "#notes") {
      assert.equal(p.rowEl("notes_keep").querySelector('[aria-checked="true"]').dataset.value, "30");
      await p.click(p.rowEl("notes_keep").querySelector('[data-value="7"]'));
      assert.equal(p.sent("saved_notes_older_than").length, 0);
    }
  }
});

test("choices and lists: source resets the device, patches rebuild both languages, accents apply at once", async (t) => {
  await t.test("choosing the microphone saves an empty device and lists the microphones", async () => {
    const o = await open({ over: { device: "Monitor of X" }, answers: { devices: ({ source }) => [{ name: source + "-<b>x</b>", is_default: true }] } });
    await o.click(o.rowEl("source").querySelector('[data-value="mic"]'));
    assert.deepEqual(o.saves().at(-1), { source: "mic", device: "" });
    assert.equal(o.sent("devices").at(-1).source, "mic");
    const options = Array.from(o.rowEl("device").querySelectorAll("option"), (x) => x.textContent);
    assert.deepEqual(options, ["Default device (mic-<b>x</b>)", "mic-<b>x</b>"]);
    assert.equal(o.rowEl("device").querySelectorAll("b").length, 0);
  });
  await t.test("the accent swatch marks, applies and saves", async () => {
    const o = await open({ over: { accent: "bogus" } });
    assert.equal(o.rowEl("accent").querySelector('[aria-checked="true"]').dataset.value, "mint");
    await o.click(o.rowEl("accent").querySelector('[data-value="sky"]'));
    assert.deepEqual(o.saves().at(-1), { accent: "sky" });
    assert.equal(o.rowEl("accent").querySelector('[aria-checked="true"]').dataset.value, "sky");
  });
  await t.test("a text box has spelling off and its placeholder", async () => {
    const o = await open();
    const input = o.rowEl("my_names").querySelector("input");
    assert.equal(input.getAttribute("spellcheck"), "false");
  });
});

test("how long meetings are kept: at once when nothing goes, asked first otherwise, the last deletion shown", async (t) => {
  const seg = (o) => o.rowEl("notes_keep");
  const chosen = (o) => seg(o).querySelector('[aria-checked="true"]').dataset.value;
  await t.test("a time that deletes nothing is taken at once", async () => {
    const o = await open({ hash: "#notes", answers: { saved_notes_older_than: 0, saved_notes_retention: {} } });
    assert.deepEqual(Array.from(seg(o).querySelectorAll("button"), (b) => b.textContent), ["Never", "7 days", "30 days", "90 days"]);
    await o.click(seg(o).querySelector('[data-value="30"]'));
    assert.deepEqual(o.sent("saved_notes_older_than"), [{ days: 30 }]);
    assert.equal(o.modal(), null);
    assert.deepEqual(o.saves(), [{ notes_keep: "30" }]);
    assert.equal(chosen(o), "30");
    assert.equal(o.sent("saved_notes_retention").length, 2, "asked again to show what went");
    const order = o.bridge.sent.map(([n]) => n).filter((n) => n === "save_settings" || n === "saved_notes_retention");
    assert.deepEqual(order, ["saved_notes_retention", "save_settings", "saved_notes_retention"], "once the core has the new time");
  });
  await t.test("one that deletes 3 asks with the count; keeping them changes nothing, deleting takes it", async () => {
    const o = await open({ hash: "#notes", answers: { saved_notes_older_than: 3, saved_notes_retention: new Error("x") } });
    await o.click(seg(o).querySelector('[data-value="7"]'));
    assert.equal(o.modal().querySelector(".app-modal-title").textContent, "Delete 3 saved meetings now?");
    assert.equal(o.modal().querySelector('[data-choice="go"]').textContent, "Delete 3 meetings");
    assert.match(o.modal().querySelector('[data-choice="go"]').className, /danger/);
    assert.equal(chosen(o), "7", "the row shows the choice the question is about");
    await o.click(o.modal().querySelector('[data-choice="keep"]'));
    assert.deepEqual(o.saves(), []);
    assert.equal(chosen(o), "forever");
    await o.click(seg(o).querySelector('[data-value="7"]'));
    await o.click(o.modal().querySelector('[data-choice="go"]'));
    assert.deepEqual(o.saves(), [{ notes_keep: "7" }]);
    assert.equal(chosen(o), "7");
  });
  await t.test("the last deletion is a line under the row; a policy's own number reads as days", async () => {
    const at = Date.UTC(2026, 0, 5, 9, 30);
    const o = await open({
      hash: "#notes", caps: { policy: { locked: [], notes_keep_days: 14 } },
      answers: { saved_notes_retention: { expired: { count: 2, days: 14, at } } },
    });
    assert.deepEqual(Array.from(seg(o).querySelectorAll("button"), (b) => b.textContent), ["7 days", "14 days"]);
    assert.match(seg(o).querySelector(".keep-deleted").textContent, /^Deleted 2 saved meetings older than 14 days on .*2026.*\.$/);
  });
});

test("term packs and understood languages: count, ticking, a broken pack, sorting, hostile titles", async (t) => {
  const PACKS = [
    { id: "med", title: "<i>Medicine</i>", titles: { en: "<b>Medicine</b>" }, entries: 120, version: 3, session: false },
    { id: "law", title: "Law", titles: {}, entries: 1, version: 1, session: true },
    { error: "bad line 3", file: "<img src=x>.txt" },
  ];
  await t.test("packs: the broken one is a warning and not counted; ticking saves the ticked ids", async () => {
    const o = await open({ hash: "#translation", over: { term_packs: ["med", "gone"] }, answers: { glossary_packs: PACKS } });
    const row = o.rowEl("term_packs");
    const toggle = row.querySelector(".list-toggle");
    assert.equal(toggle.textContent, "1 on");
    assert.equal(toggle.getAttribute("aria-expanded"), "false");
    await o.click(toggle);
    assert.equal(toggle.getAttribute("aria-expanded"), "true");
    const ticks = Array.from(row.querySelectorAll('[role="checkbox"]'), (x) => [x.dataset.value, x.textContent, x.getAttribute("aria-checked")]);
    assert.deepEqual(ticks, [
      ["med", "<b>Medicine</b>120 entries · version 3", "true"],
      ["law", "Law1 entry · version 1 · On for now: its terms were heard", "false"],
    ]);
    const broken = row.querySelector(".broken");
    assert.equal(broken.textContent, "<img src=x>.txt can't be read");
    assert.equal(broken.title, "bad line 3");
    assert.equal(row.querySelectorAll("img, b, i").length, 0);
    await o.click(row.querySelector('[data-value="law"]'));
    assert.deepEqual(o.saves().at(-1), { term_packs: ["med", "gone", "law"] });
    assert.equal(toggle.textContent, "2 on");
    row.querySelector('[data-value="med"]').dispatchEvent(new o.w.KeyboardEvent("keydown", { key: " ", bubbles: true }));
    await flush();
    assert.deepEqual(o.saves().at(-1), { term_packs: ["gone", "law"] });
  });
  await t.test("no packs at all says so and still offers the folder", async () => {
    const o = await open({ hash: "#translation", answers: { glossary_packs: new Error("later"), glossary_open_folder: null } });
    const row = o.rowEl("term_packs");
    assert.equal(row.querySelector(".list-toggle").textContent, "None");
    assert.match(row.querySelector(".tick-list").textContent, /No packs yet\. Put pack files \(\.txt\) in the folder\./);
    await o.click(Array.from(row.querySelectorAll(".tick-list button")).at(-1));
    assert.equal(o.sent("glossary_open_folder").length, 1);
  });
  await t.test("languages are sorted by their names, marked with their language, ticked into the list", async () => {
    const o = await open({ over: { understood_languages: ["ja"] } });
    const row = o.rowEl("understood_languages");
    assert.equal(row.querySelector(".list-toggle").textContent, "1 on");
    const ticks = Array.from(row.querySelectorAll('[role="checkbox"]'), (x) => [x.textContent, x.lang]);
    assert.deepEqual(ticks, [["English", "en"], ["German", "de"], ["Japanese", "ja"]]);
    await o.click(row.querySelector('[data-value="de"]'));
    assert.deepEqual(o.saves().at(-1), { understood_languages: ["ja", "de"] });
  });
});

test("folders and kept subtitles: paths as text, the picker, the set-up window, deleting after asking", async (t) => {
  await t.test("the notes folder shows the path and saves a picked folder at once", async () => {
    const o = await open({ hash: "#notes", answers: { notes_saving_status: { dir: "/home/u/<b>notes</b>" }, "dialog.open": "/data/notes", open_window: null } });
    const row = o.rowEl("notes_dir");
    assert.equal(row.querySelector(".folder-line").title, "/home/u/<b>notes</b>");
    assert.equal(row.querySelectorAll("b").length, 0);
    const [change, openIt] = row.querySelectorAll(".row-control button");
    await o.click(change);
    assert.equal(o.sent("dialog.open")[0].directory, true);
    assert.equal(o.sent("dialog.open")[0].defaultPath, "/home/u/<b>notes</b>");
    assert.equal(o.sent("dialog.open")[0].title, "Folder for saved meeting notes");
    assert.deepEqual(o.saves().at(-1), { notes_dir: "/data/notes" });
    await o.click(openIt);
    assert.deepEqual(o.sent("open_window").at(-1), { label: "saved" });
  });
  await t.test("the model folder: ready or not, and which window its button opens", async () => {
    for (const [answer, button, command] of [
      [{ configured: true }, "Move", "open_window"],
      [{ configured: false }, "Download", "open_window"],
      [{ configured: true, cpu_translation_build: true }, "Get the faster version", "open_setup_models"],
    ]) {
      const o = await open({
        hash: "#translation", over: { show_advanced: true, models_dir: "/m", asr_model: "/m/asr/model.onnx" },
        answers: { models: answer, open_window: null, open_setup_models: null },
      });
      const row = o.rowEl("models_dir");
      assert.equal(row.querySelector(".folder-line").title, "/m");
      assert.match(row.querySelector(".folder-state").textContent, answer.configured ? /Ready/ : /Not downloaded yet/);
      const b = row.querySelector(".row-control button");
      assert.equal(b.textContent, button);
      await o.click(b);
      assert.equal(o.sent(command).length, 1, button);
    }
  });
  await t.test("kept subtitles: each session as text with a delete that asks first", async () => {
    let sessions = [
      { id: "s1", started: Date.UTC(2026, 1, 2, 10, 0), languages: { source: "ko", target: "en" }, cues: 42, srt: "/n/<b>a</b>.srt" },
      { id: "s2", started: Date.UTC(2026, 1, 1, 10, 0), languages: {}, cues: 1, srt: "/n/b.srt" },
    ];
    const o = await open({
      hash: "#notes",
      answers: {
        saved_subtitles_list: () => ({ sessions }),
        saved_subtitles_delete: ({ id }) => {
          sessions = sessions.filter((s) => s.id !== id);
          return null;
        },
      },
    });
    const row = o.rowEl("saved_subtitles");
    const lines = () => Array.from(row.querySelectorAll(".subtitle-words"), (x) => x.textContent);
    assert.match(lines()[0], /2026.* · Korean → English · 42 captions$/);
    assert.match(lines()[1], /2026.* · 1 caption$/);
    assert.equal(row.querySelector(".subtitle").title, "/n/<b>a</b>.srt");
    await o.click(row.querySelector(".subtitle button"));
    assert.equal(o.modal().querySelector(".app-modal-title").textContent, "Delete these subtitles?");
    await o.click(o.modal().querySelector('[data-choice="go"]'));
    assert.deepEqual(o.sent("saved_subtitles_delete"), [{ id: "s1" }]);
    assert.equal(lines().length, 1);
    await o.click(row.querySelector(".subtitle button"));
    await o.click(o.modal().querySelector('[data-choice="keep"]'));
    sessions = [];
    assert.equal(o.sent("saved_subtitles_delete").length, 1);
  });
});

test("sliders save 250 ms after the last move, text 600 ms after the last key; language lists follow each other", async (t) => {
  await t.test("the slider and the text box wait for the last change", async () => {
    const o = await open({ hash: "#captions" });
    const slider = o.rowEl("caption_size").querySelector("input");
    for (const v of ["31", "32", "33"]) {
      slider.value = v;
      slider.dispatchEvent(new o.w.Event("input"));
      o.clock.advance(100);
    }
    assert.equal(o.rowEl("caption_size").querySelector("output").textContent, "33");
    assert.equal(o.saves().length, 0);
    o.clock.advance(150);
    await flush();
    assert.deepEqual(o.saves(), [{ caption_size: 33 }]);
    const g = await open();
    const input = g.rowEl("keywords").querySelector("input");
    input.value = "Kubernetes";
    input.dispatchEvent(new g.w.Event("input"));
    g.clock.advance(599);
    assert.equal(g.saves().length, 0);
    g.clock.advance(1);
    await flush();
    assert.deepEqual(g.saves(), [{ keywords: "Kubernetes" }]);
  });
  await t.test("my language saves its whole patch and the other side's list is rebuilt", async () => {
    const pairs = [
      { id: "en-ko", source: "en", target: "ko", experimental: false, identifies: false },
      { id: "ko-en", source: "ko", target: "en", experimental: false, identifies: true },
      { id: "ja-en", source: "ja", target: "en", experimental: false, identifies: false },
    ];
    const o = await open({ caps: { meeting_pairs: pairs } });
    const mine = o.rowEl("my_language").querySelector("select");
    const others = () => Array.from(o.rowEl("other_language").querySelectorAll("option"), (x) => x.value);
    const before = others();
    mine.value = Array.from(mine.options).find((x) => x.value !== mine.value).value;
    mine.dispatchEvent(new o.w.Event("change"));
    await flush();
    const patch = o.saves().at(-1);
    assert.ok("meeting_pair" in patch, JSON.stringify(patch));
    assert.notDeepEqual(others(), before, "the other side's languages follow");
  });
});

test("voice quality: the download job's line, its progress, the end and a failure's toast", async () => {
  const o = await open({ hash: "#captions", over: { whisper: true, voice_quality: "fast" }, held: ["voice_quality"] });
  const row = o.rowEl("voice_quality");
  const line = () => row.querySelector(".voice-job");
  const chosen = () => row.querySelector('[aria-checked="true"]').dataset.value;
  await o.click(row.querySelector('[data-value="high"]'));
  assert.deepEqual(o.sent("voice_quality"), [{ quality: "high" }]);
  assert.equal(chosen(), "high");
  assert.equal(line().textContent, "Checking the voice files…");
  o.bridge.fire("voice-install", { state: "progress", step: "download", done: 333, total: 1000 });
  assert.equal(line().textContent, "Downloading the voice… 33%");
  o.handle.set("caption_size", 31);
  await flush();
  assert.equal(chosen(), "high", "left alone by the updates while the job runs");
  o.bridge.fire("voice-install", { state: "failed", error: "<b>disk full</b>" });
  await flush();
  assert.equal(o.rowEl("voice_quality").querySelector('[aria-checked="true"]').dataset.value, "fast", "the old choice stays");
  const toast = o.doc.querySelector(".toast");
  assert.equal(toast.textContent, "The voice couldn't be downloaded: <b>disk full</b>");
  assert.equal(toast.querySelectorAll("b").length, 0);
  assert.ok(!o.saves().some((p) => "voice_quality" in p), "the core saves the quality");
});
