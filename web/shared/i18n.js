// The pages' translation runtime: every text a window shows comes from the UI language packs ("i18n/<code>.json",
// listed by "i18n/index.json") through t, by dotted key. Loaded as a plain script before the page's own scripts.
//
//   await initI18nFrom(await invoke("get_settings"));   // the pack the core chose: loads and fills the marked elements
//   label.textContent = t("modes.switched", { mode: name });
//   box.innerHTML = th("common.default_device_named", { name });   // values escaped, the pack's own markup kept
//   listen("settings", followUiLanguage(redraw, () => invoke("get_settings")));       // a window that cannot reload follows in place
//
// The core alone chooses the pack (from the setting, then the system's languages, then English) and sends its
// code as "ui_pack" of get_settings; a page shows that pack and never chooses one itself.
//
// A key neither pack holds reads as the key; a placeholder without a value stays as written. Values are filled
// in one pass, so a value that holds "{name}" is never filled again. Numbers and dates are the page's to format.
"use strict";

const I18N = {
  lang: "en",
  setting: "auto",
  pack: {},
  fallback: {},
  list: [],
  packs: {},
  known: {},
};

// i18nIsMac: a Mac desktop (a tablet that reports a Mac platform has more than one touch point).
function i18nIsMac() {
  if (typeof navigator !== "object" || !navigator) return false;
  const platform = navigator.platform || navigator.userAgent || "";
  return /Mac/.test(platform) && !((navigator.maxTouchPoints || 0) > 1);
}

// i18nIsLinux: a Linux desktop (Android reports a Linux platform too, and names itself in the user agent).
function i18nIsLinux() {
  if (typeof navigator !== "object" || !navigator) return false;
  return /Linux/.test(navigator.platform || "") && !/Android/.test(navigator.userAgent || "");
}

// i18nPlatform: the ending of this desktop's variants: "mac", "linux", or "" for none.
function i18nPlatform() {
  if (i18nIsMac()) return "mac";
  return i18nIsLinux() ? "linux" : "";
}

// lookup: the value at the dotted key (a string, a plural entry or a group), or undefined.
function lookup(pack, key) {
  let at = pack;
  for (const segment of String(key).split(".")) {
    if (at === null || typeof at !== "object") return undefined;
    at = Object.prototype.hasOwnProperty.call(at, segment) ? at[segment] : undefined;
  }
  return at;
}

// has: whether the chosen pack or the English pack holds the key.
function has(key) {
  return lookup(I18N.pack, key) !== undefined || lookup(I18N.fallback, key) !== undefined;
}

// platformKey: the key's variant for `platform` ("a.b_mac" on a Mac, "a.b_linux" on Linux) when it exists,
// else the key. `platform` true stands for "mac", false for none.
function platformKey(key, platform = i18nPlatform()) {
  const ending = platform === true ? "mac" : platform || "";
  if (!ending) return key;
  const variant = key + "_" + ending;
  return has(variant) ? variant : key;
}

function i18nEscape(value) {
  return String(value).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

// i18nFill: every {name} with a value replaced in one pass; the others stay as written.
function i18nFill(text, values, escape) {
  const all = Object.assign({}, I18N.known, values || {});
  return text.replace(/\{([A-Za-z0-9_]+)\}/g, function (whole, name) {
    if (!Object.prototype.hasOwnProperty.call(all, name) || all[name] === undefined) return whole;
    const value = typeof all[name] === "number" ? all[name].toString() : String(all[name]);
    return escape ? i18nEscape(value) : value;
  });
}

function i18nPluralCategory(lang, count) {
  try {
    return new Intl.PluralRules(lang || "en").select(count);
  } catch (e) {
    return "other";
  }
}

// i18nTranslate: the text of `key` in `pack` (English filling gaps), its plural form chosen by the rules of
// `lang`, the values filled.
function i18nTranslate(pack, lang, key, values, escape) {
  let value = lookup(pack, key);
  if (value === undefined) value = lookup(I18N.fallback, key);
  if (value === undefined || value === null) return key;
  if (typeof value === "object") {
    const given = values && values.count !== undefined && values.count !== null ? Number(values.count) : 0;
    const count = Number.isFinite(given) ? given : 0;
    const form = value[i18nPluralCategory(lang, count)];
    if (typeof form === "string") value = form;
    else if (typeof value.other === "string") value = value.other;
    else return key;
  }
  if (typeof value !== "string") return key;
  return i18nFill(value, values, escape);
}

// t: the text in the page's language, for textContent.
function t(key, values) {
  return i18nTranslate(I18N.pack, I18N.lang, platformKey(key), values, false);
}

// th: as t, with the filled values HTML-escaped, for markup.
function th(key, values) {
  return i18nTranslate(I18N.pack, I18N.lang, platformKey(key), values, true);
}

// tIn: a translator into `code`, over the pack that is loaded now (callers load it first).
function tIn(code) {
  let pack;
  if (code === I18N.lang) pack = I18N.pack;
  else if (code === "en") pack = I18N.fallback;
  else pack = I18N.packs[code] || {};
  const lang = code || "en";
  return function (key, values) {
    return i18nTranslate(pack, lang, key, values, false);
  };
}

// The names of languages in each interface language asked for: making the names costs many times asking them,
// and every line's language tag asks.
const languageNames = new Map();

// languageName: the language's name in the interface language `lang`, first letter upper-cased by its rules, or
// as it is written inside a sentence with `inSentence`; the code itself when the system has no name for it.
function languageName(code, lang, inSentence = false) {
  const ui = typeof lang === "string" && lang ? lang : "en";
  let name = "";
  try {
    let names = languageNames.get(ui);
    if (!names) {
      names = new Intl.DisplayNames([ui], { type: "language" });
      languageNames.set(ui, names);
    }
    name = names.of(code) || "";
  } catch (e) {
    name = "";
  }
  if (!name || name === code) return String(code);
  return inSentence ? name : name.charAt(0).toLocaleUpperCase(ui) + name.slice(1);
}

// translatePage: fills the elements under `root` marked data-i18n (as markup), data-i18n-title and
// data-i18n-placeholder.
function translatePage(root = document) {
  for (const element of root.querySelectorAll("[data-i18n]")) element.innerHTML = t(element.getAttribute("data-i18n"));
  for (const element of root.querySelectorAll("[data-i18n-title]")) element.title = t(element.getAttribute("data-i18n-title"));
  for (const element of root.querySelectorAll("[data-i18n-placeholder]")) {
    element.placeholder = t(element.getAttribute("data-i18n-placeholder"));
  }
}

// i18nFetchJson: the JSON of a page asset. The program's engine (Chromium 102) lets fetch reach no custom
// scheme, so pages on tavro:// read through XMLHttpRequest.
async function i18nFetchJson(path) {
  if (typeof location === "object" && location.protocol === "tavro:" && typeof XMLHttpRequest === "function") {
    return new Promise(function (resolve, reject) {
      const request = new XMLHttpRequest();
      request.open("GET", path);
      request.onload = function () {
        if (request.status !== 200) return reject(new Error("could not load " + path));
        try {
          resolve(JSON.parse(request.responseText));
        } catch (e) {
          reject(e);
        }
      };
      request.onerror = () => reject(new Error("could not load " + path));
      request.send();
    });
  }
  const response = await fetch(path);
  if (!response.ok) throw new Error("could not load " + path);
  return response.json();
}

// initI18n: shows the pack `code` (the core's choice; one the index does not list reads as English), drawn for
// the setting `setting`: loads the pack and English, and translates the page. Rejects when a fetch fails; the
// steps before keep their effect.
async function initI18n(code, setting = code) {
  I18N.setting = setting == null ? "auto" : setting;
  const index = await i18nFetchJson("i18n/index.json");
  I18N.list = Array.isArray(index) ? index : [];
  I18N.fallback = await i18nFetchJson("i18n/en.json");
  const listed = typeof code === "string" && I18N.list.some((entry) => entry && entry.code === code);
  I18N.lang = listed ? code : "en";
  I18N.pack = I18N.lang === "en" ? I18N.fallback : await i18nFetchJson("i18n/" + I18N.lang + ".json");
  document.documentElement.setAttribute("lang", I18N.lang);
  translatePage();
}

// initI18nFrom: initI18n with the pack and the setting of a get_settings answer.
function initI18nFrom(answer) {
  const settings = answer && typeof answer === "object" && answer.settings ? answer.settings : {};
  return initI18n(answer && answer.ui_pack, settings.ui_language);
}

// loadPack: loads another language's pack once; an unavailable one is stored empty (it reads as English).
async function loadPack(code) {
  if (code === I18N.lang || code === "en" || Object.prototype.hasOwnProperty.call(I18N.packs, code)) return;
  if (!I18N.list.some((entry) => entry && entry.code === code)) return;
  let pack = {};
  try {
    const read = await i18nFetchJson("i18n/" + code + ".json");
    if (read && typeof read === "object") pack = read;
  } catch (e) {
    pack = {};
  }
  I18N.packs[code] = pack;
}

// loadEveryPack: every listed pack, one after another; resolves to I18N.list.
async function loadEveryPack() {
  for (const entry of I18N.list) await loadPack(entry && entry.code);
  return I18N.list;
}

function i18nSettingOf(payload) {
  const value = payload && payload.ui_language;
  return value == null ? "auto" : value;
}

// uiLanguageChanged: whether the settings record names another UI language setting than the page was drawn in.
function uiLanguageChanged(payload) {
  return i18nSettingOf(payload) !== (I18N.setting == null ? "auto" : I18N.setting);
}

// followUiLanguage: a settings-event handler that brings the page into a new UI language in place, one change
// at a time in arrival order, and then calls `redraw`: the pack is the one the core chose, read from the answer
// that `ask` resolves to (the page's get_settings). A failed ask or load keeps the language shown.
function followUiLanguage(redraw, ask) {
  let chain = Promise.resolve();
  return function (event) {
    const payload = event && typeof event === "object" && "payload" in event ? event.payload : event;
    if (!uiLanguageChanged(payload)) return chain;
    chain = chain
      .then(async function () {
        if (!uiLanguageChanged(payload)) return;
        const saved = { setting: I18N.setting, lang: I18N.lang, pack: I18N.pack };
        try {
          await initI18nFrom(await ask());
        } catch (e) {
          Object.assign(I18N, saved);
          document.documentElement.setAttribute("lang", saved.lang);
          return;
        }
        await redraw();
      })
      .catch(function () {});
    return chain;
  };
}
