// The translation runtime: the pack the core chose, lookups with the English fallback, plural forms by the rules
// of the language asked for, one-pass filling and escaping, Mac variants, marked elements, other packs, and
// following a new UI language in order (repeats once, failures kept out).
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const { INDEX, fakePackFetch } = require("./testing/packs.js");
const { loadPage, flush } = require("../testing/page.js");

// i18nPage: a page with the runtime, its fetch over the fixture packs, and the navigator's platform, touch
// points and languages as given.
function i18nPage({ platform = "Win32", touch = 0, languages = ["en-US"], body = "", agent = "" } = {}) {
  const net = fakePackFetch();
  const run = loadPage("start.html", { through: "shared/i18n.js", body: "", 
    body,
    prepare: (w) => {
      w.fetch = net.fetch;
      Object.defineProperty(w.navigator, "platform", { value: platform });
      if (agent) Object.defineProperty(w.navigator, "userAgent", { value: agent });
      Object.defineProperty(w.navigator, "maxTouchPoints", { value: touch });
      Object.defineProperty(w.navigator, "languages", { value: languages });
    },
  });
  return { ...run, net, I18N: run.global("I18N"), t: run.global("t"), th: run.global("th") };
}

// The core chooses the pack (its own tests hold the rule); the page shows the code it is sent, whatever the
// browser prefers, and English for a code the index does not list.
test("the page shows the pack the core chose, never one of its own choice", async () => {
  const cases = [
    ["ko", "auto", ["ja-JP"], "ko"],
    ["ja", "ja", ["ko-KR", "en-US"], "ja"],
    ["en", "auto", ["ko-KR"], "en"],
    ["fr", "fr", ["ko-KR"], "en"],
    [undefined, undefined, ["zh-CN"], "en"],
  ];
  for (const [code, setting, languages, want] of cases) {
    const run = i18nPage({ languages });
    await run.window.initI18n(code, setting);
    assert.equal(run.I18N.lang, want, `${code} ${languages}`);
    assert.equal(run.root.getAttribute("lang"), want);
    assert.equal(run.I18N.setting, setting == null ? "auto" : setting, "the setting is kept to see it change");
  }
  const run = i18nPage({ languages: ["en-US"] });
  await run.window.initI18nFrom({ ui_pack: "es", settings: { ui_language: "auto" } });
  assert.equal(run.t("saved.window"), "Reuniones guardadas");
  assert.equal(run.I18N.setting, "auto");
  await run.window.initI18nFrom(null);
  assert.equal(run.I18N.lang, "en", "no answer: English");
});

test("texts: fallback, plurals by the language asked for, missing keys and values", async () => {
  const run = i18nPage({ languages: ["en-US"] });
  const { t } = run;
  assert.equal(t("saved.window"), "saved.window", "keys before the packs are read");
  await run.window.initI18n("en");
  assert.equal(run.I18N.pack, run.I18N.fallback, "English is one object");
  assert.deepEqual(run.net.asked, ["i18n/index.json", "i18n/en.json"], "no third fetch for English");
  assert.equal(run.root.getAttribute("lang"), "en");
  assert.equal(t("time.minutes_left", { count: 1 }), "about 1 minute left");
  assert.equal(t("time.minutes_left", { count: 5 }), "about 5 minutes left");
  assert.equal(t("time.minutes_left", { count: "1" }), "about 1 minute left", "a count as text");
  assert.equal(t("time.minutes_left"), "about {count} minutes left", "no count reads the form of 0");
  assert.equal(t("no.such.key", { a: 1 }), "no.such.key");
  assert.equal(t("saved.bold"), "Saved to <b>{path}</b>", "a placeholder without a value stays");
  assert.equal(t("empty"), "");
  assert.equal(t("time"), "time", "a group is not a text");
  run.I18N.known.path = "C:\\notes";
  assert.equal(t("saved.bold"), "Saved to <b>C:\\notes</b>");
  assert.equal(t("saved.bold", { path: 12345.5 }), "Saved to <b>12345.5</b>", "the call wins, numbers ungrouped");
  run.I18N.known.count = 1;
  assert.equal(t("time.minutes_left"), "about 1 minutes left", "the count of known fills but never picks the form");

  await run.window.initI18n("ko");
  assert.equal(run.root.getAttribute("lang"), "ko");
  assert.equal(t("time.minutes_left", { count: 1 }), "약 1분 남음");
  assert.equal(t("time.minutes_left", { count: 5 }), "약 5분 남음");
  assert.equal(t("only_en"), "English only");
  await run.window.initI18n("ja");
  assert.equal(t("time.minutes_left", { count: 1 }), "about 1 minutes left", "English entry, Japanese rules");
  assert.deepEqual(run.errors, []);
});

test("values are filled once and escaped only by th", async () => {
  const run = i18nPage();
  await run.window.initI18n("auto");
  assert.equal(run.t("saved.bold", { path: "<b>" }), "Saved to <b><b></b>");
  assert.equal(run.th("saved.bold", { path: "<b>" }), "Saved to <b>&lt;b&gt;</b>");
  assert.equal(run.th("saved.bold", { path: `Tom's "A&B"` }), "Saved to <b>Tom's &quot;A&amp;B&quot;</b>");
  assert.equal(run.t("saved.bold", { path: "{path}{other}" }), "Saved to <b>{path}{other}</b>", "never filled twice");
  run.I18N.known.other = "X";
  assert.equal(run.t("saved.bold", { path: "{other}" }), "Saved to <b>{other}</b>");
});

test("Mac variants only on a Mac desktop, and only where they exist", async () => {
  const keys = (run) => [
    run.window.platformKey("captions.whisper.no_voice_tip", true),
    run.window.platformKey("captions.whisper.no_voice_tip", false),
    run.window.platformKey("captions.whisper.get_voice", true),
    run.window.platformKey("captions.reverse_unheard.on-cpu", true),
    run.window.platformKey("captions.reverse_unheard.no-room", true),
  ];
  const windows = i18nPage({ platform: "Win32" });
  await windows.window.initI18n("en");
  assert.deepEqual(keys(windows), [
    "captions.whisper.no_voice_tip_mac",
    "captions.whisper.no_voice_tip",
    "captions.whisper.get_voice",
    "captions.reverse_unheard.on-cpu_mac",
    "captions.reverse_unheard.no-room",
  ]);
  const cases = [
    ["Win32", 0, "en", "Close to the tray"],
    ["MacIntel", 0, "en", "Close to the menu bar"],
    ["MacIntel", 5, "en", "Close to the tray"],
    ["Win32", 0, "ko", "트레이로 닫기"],
    ["MacIntel", 0, "ko", "메뉴 막대로 닫기"],
    ["MacIntel", 5, "ko", "트레이로 닫기"],
  ];
  for (const [platform, touch, setting, want] of cases) {
    const run = i18nPage({ platform, touch });
    await run.window.initI18n(setting);
    assert.equal(run.t("captions.close_tray"), want, `${platform} ${touch} ${setting}`);
  }
});

test("Linux variants only on a Linux desktop, and only where they exist", async () => {
  const cases = [
    ["Linux x86_64", "", "speak.mic_denied", "Unmute it in the sound settings"],
    ["Linux x86_64", "", "captions.close_tray", "Close to the tray"], // no Linux variant
    ["Linux armv8l", "Mozilla/5.0 (Linux; Android 14)", "speak.mic_denied", "Allow it in System Settings"],
    ["Win32", "", "speak.mic_denied", "Allow it in System Settings"],
    ["MacIntel", "", "speak.mic_denied", "Allow it in System Settings"],
  ];
  for (const [platform, agent, key, want] of cases) {
    const run = i18nPage({ platform, agent });
    await run.window.initI18n("en");
    assert.equal(run.t(key), want, `${platform} ${agent} ${key}`);
  }
  const linux = i18nPage({ platform: "Linux x86_64" });
  await linux.window.initI18n("en");
  assert.equal(linux.window.platformKey("speak.mic_denied", "linux"), "speak.mic_denied_linux");
  assert.equal(linux.window.platformKey("speak.mic_denied", false), "speak.mic_denied");
});

test("marked elements are filled: content as markup, titles and placeholders", async () => {
  const run = i18nPage({
    platform: "MacIntel",
    body: '<p id="a" data-i18n="saved.bold"></p><button id="b" data-i18n-title="captions.close_tray"></button>' +
      '<input id="c" data-i18n-placeholder="no.key"><div id="d"><span data-i18n="saved.window"></span></div>',
  });
  await run.window.initI18n("en");
  const $ = (id) => run.document.getElementById(id);
  assert.equal($("a").querySelector("b").textContent, "{path}");
  assert.equal($("b").title, "Close to the menu bar");
  assert.equal($("c").placeholder, "no.key");
  run.I18N.pack = { saved: { window: "Changed" } };
  run.window.translatePage($("d"));
  assert.equal($("d").textContent, "Changed");
  assert.equal($("a").textContent, "Saved to {path}", "outside the root nothing changes");
});

test("other packs load once, read as English when unavailable, and translate by their own rules", async () => {
  const run = i18nPage();
  await run.window.initI18n("ko");
  const asked = run.net.asked.length;
  await run.window.loadPack("ko");
  await run.window.loadPack("en");
  await run.window.loadPack("fr");
  assert.equal(run.net.asked.length, asked, "the page's language, English and unlisted codes fetch nothing");
  run.net.offline = true;
  await run.window.loadPack("ja");
  assert.deepEqual(Object.keys(run.I18N.packs.ja), [], "an unavailable pack is stored empty");
  run.net.offline = false;
  await run.window.loadPack("ja");
  assert.equal(run.net.asked.length, asked + 1, "and not tried again");
  const list = await run.window.loadEveryPack();
  assert.deepEqual(Array.from(list, (e) => e.code), ["en", "ko", "ja", "zh", "es"]);
  assert.deepEqual(Object.keys(run.I18N.packs).sort(), ["es", "ja", "zh"]);
  assert.equal(run.window.tIn("es")("saved.window"), "Reuniones guardadas");
  assert.equal(run.window.tIn("ja")("saved.window"), "Saved meetings", "the empty pack reads as English");
  assert.equal(run.window.tIn("ko")("time.minutes_left", { count: 1 }), "약 1분 남음");
  assert.equal(run.window.tIn("en")("time.minutes_left", { count: 1 }), "about 1 minute left");
  assert.equal(run.window.tIn("zh")("time.minutes_left", { count: 1 }), "about 1 minutes left");
  assert.equal(run.window.tIn("en")("captions.close_tray"), "Close to the tray");
});

test("a UI language change compares settings, never resolved languages", async () => {
  const run = i18nPage();
  const changed = run.window.uiLanguageChanged;
  run.I18N.setting = "en";
  assert.deepEqual([{ ui_language: "ko" }, { ui_language: "en" }, { ui_language: "auto" }].map(changed), [true, false, true]);
  run.I18N.setting = "auto";
  assert.deepEqual([{}, { ui_language: null }, undefined, { ui_language: "ja" }].map(changed), [false, false, false, true]);
});

test("a window follows the UI language in the order of the changes", async () => {
  const run = i18nPage({ languages: ["en-US"] });
  await run.window.initI18n("en");
  const drawn = [];
  let newest = "en";
  const asked = [];
  const core = () => {
    asked.push(newest);
    return Promise.resolve({ ui_pack: newest, settings: { ui_language: newest } });
  };
  const follow = run.window.followUiLanguage(() => {
    drawn.push(run.I18N.lang);
  }, core);
  const settings = (ui) => {
    newest = ui;
    return { event: "settings", payload: { ui_language: ui, theme: "dark" } };
  };

  await follow(settings("en"));
  assert.deepEqual(drawn, [], "another setting changed: nothing redrawn");

  follow(settings("ko"));
  await follow(settings("ko"));
  assert.deepEqual(drawn, ["ko"], "two changes to Korean redraw once");
  assert.equal(run.I18N.setting, "ko");
  assert.equal(run.root.getAttribute("lang"), "ko");
  assert.equal(run.t("saved.window"), "저장된 회의");

  assert.deepEqual(asked, ["ko"], "the core is asked once for the change");

  follow(settings("ja"));
  await follow(settings("en"));
  assert.deepEqual(drawn, ["ko", "en"], "the core answers with the settings in force: an overtaken change is skipped");
  assert.equal(run.I18N.lang, "en");

  run.net.offline = true;
  await follow(settings("ko"));
  assert.deepEqual(drawn, ["ko", "en"], "offline: nothing drawn");
  assert.equal(run.I18N.lang, "en");
  assert.equal(run.I18N.setting, "en");
  assert.equal(run.root.getAttribute("lang"), "en");
  assert.equal(run.t("saved.window"), "Saved meetings");

  run.net.offline = false;
  await follow(settings("ko"));
  await follow(settings("es"));
  assert.deepEqual(drawn, ["ko", "en", "ko", "es"]);
  assert.equal(run.t("saved.window"), "Reuniones guardadas");
});

test("a failing redraw keeps the new language and later changes still run", async () => {
  const run = i18nPage();
  await run.window.initI18n("en");
  let calls = 0;
  let newest = "en";
  const follow = run.window.followUiLanguage(
    async () => {
      calls += 1;
      if (calls === 1) throw new Error("redraw failed");
    },
    async () => ({ ui_pack: newest, settings: { ui_language: newest } })
  );
  newest = "ko";
  await follow({ payload: { ui_language: "ko" } });
  assert.equal(run.I18N.lang, "ko");
  newest = "es";
  await follow({ payload: { ui_language: "es" } });
  assert.equal(run.I18N.lang, "es");
  assert.equal(calls, 2);
  await flush();
  assert.deepEqual(run.errors, []);
});
