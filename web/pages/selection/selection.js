// The selection window: the text captured from another application (or typed here), translated or polished
// on this device. The page takes the current capture at load and on each "selection" event, runs the task
// again 600 ms after the last edit and when the tab or tone changes, and shows only the answer of its newest
// run. The tone is kept in local storage; the text never is.
//
//   selectionPage({ invoke, listen, storage: localStorage });   // what selection.html runs
"use strict";

const SELECTION_EDIT_DELAY_MS = 600;
const SELECTION_TONE_KEY = "selection-tone";
const SELECTION_LANGUAGES = ["en", "ko", "ja", "zh", "es"];

// selectionPolishLanguage: "ko" when a letter is Hangul, "en" when every letter is Latin; null without letters
// or with a letter of another script (such a text cannot be polished).
function selectionPolishLanguage(text) {
  const letters = String(text).match(/\p{Alphabetic}/gu) || [];
  if (letters.length === 0) return null;
  let hangul = false;
  for (const ch of letters) {
    const c = ch.codePointAt(0);
    if ((c >= 0xac00 && c <= 0xd7a3) || (c >= 0x1100 && c <= 0x11ff) || (c >= 0x3130 && c <= 0x318f)) hangul = true;
    else if (!((c >= 0x41 && c <= 0x5a) || (c >= 0x61 && c <= 0x7a) || (c >= 0xc0 && c <= 0x24f))) return null;
  }
  return hangul ? "ko" : "en";
}

// selectionErrorKey: the text key of a run's or an action's error.
function selectionErrorKey(error) {
  const e = String(error);
  if (e === "models-missing") return "selection.errors.models";
  if (e === "language") return "selection.errors.language";
  if (e.startsWith("no-room")) return "selection.errors.no_room";
  if (e === "no-target") return "selection.errors.no_target";
  if (e === "accessibility") return "selection.errors.accessibility";
  return "selection.errors.failed";
}

// selectionFresh: a model with nothing taken yet, keeping `tone`.
function selectionFresh(tone) {
  return { id: 0, text: "", replace: false, undo: false, task: "translate", tone: tone === "casual" ? "casual" : "polite", busy: false, loading: false, done: null, error: null };
}

// selectionView: what the window shows for model `m` through `tr(key, values)`: {area, style ("waiting",
// "error" or "result"), lang, into, checks, buttons}, in the order of precedence of its states.
function selectionView(m, tr, mac) {
  const blank = String(m.text).trim() === "";
  const view = { area: "", style: "waiting", lang: "", into: "", checks: "", buttons: [] };
  if (blank && m.undo && !m.error) return { ...view, area: tr("selection.replaced"), buttons: ["undo"] };
  if (m.error) return { ...view, area: tr(selectionErrorKey(m.error), { error: String(m.error) }), style: "error" };
  if (blank) return { ...view, area: tr(mac ? "selection.empty_mac" : "selection.empty") };
  if (m.busy || !m.done) {
    const key = m.loading ? "selection.loading" : m.task === "polish" ? "selection.polishing" : "selection.translating";
    return { ...view, area: tr(key) };
  }
  const done = m.done;
  const text = typeof done.text === "string" ? done.text : "";
  const code = typeof done.language === "string" ? done.language : "";
  const language = SELECTION_LANGUAGES.includes(code) ? tr("selection.languages." + code) : code;
  const checks = Array.isArray(done.check) ? done.check.filter((c) => typeof c === "string") : [];
  const buttons = text === "" ? [] : m.replace ? ["copy", "replace"] : ["copy"];
  return {
    area: text,
    style: "result",
    lang: code,
    into: tr(m.task === "polish" ? "selection.polished_in" : "selection.translated_into", { language }),
    checks: checks.map((c) => tr("selection.check." + c)).join(" "),
    buttons,
  };
}

// selectionPaint: the window for model `m`; every text through textContent.
function selectionPaint(doc, m, tr, mac) {
  const view = selectionView(m, tr, mac);
  const result = doc.getElementById("selection-result");
  result.className = "selection-result " + view.style;
  const output = doc.getElementById("selection-output");
  output.textContent = view.area;
  if (view.lang) output.setAttribute("lang", view.lang);
  else output.removeAttribute("lang");
  doc.getElementById("selection-into").textContent = view.into;
  doc.getElementById("selection-checks").textContent = view.checks;
  for (const act of ["undo", "copy", "replace"]) {
    const button = doc.getElementById("selection-" + act);
    button.hidden = !view.buttons.includes(act);
    button.textContent = tr(act === "replace" ? "selection.replace" : "selection." + act);
  }
  const polishable = selectionPolishLanguage(m.text) !== null;
  for (const task of ["translate", "polish"]) {
    const tab = doc.getElementById("selection-tab-" + task);
    tab.textContent = tr("selection." + task);
    tab.setAttribute("aria-selected", String(m.task === task));
  }
  doc.getElementById("selection-tab-polish").disabled = !polishable;
  doc.getElementById("selection-tone-label").textContent = tr("selection.tone.label");
  for (const tone of ["casual", "polite"]) {
    const button = doc.getElementById("selection-tone-" + tone);
    button.textContent = tr("selection.tone." + tone);
    button.setAttribute("aria-pressed", String(m.tone === tone));
  }
  doc.getElementById("selection-device").textContent = tr("selection.on_device");
  doc.getElementById("selection-text").placeholder = tr("selection.placeholder");
  return view;
}

// selectionPage: the page's start over the bridge's `invoke` and `listen`, the tone kept in `storage`.
function selectionPage({ invoke, listen, storage, later = setTimeout, cancel = clearTimeout, mac = /Mac/.test(navigator.platform || "") }) {
  const stored = (() => {
    try {
      return storage.getItem(SELECTION_TONE_KEY);
    } catch (e) {
      return null;
    }
  })();
  let m = selectionFresh(stored === null ? "casual" : stored);
  let run = 0;
  let editTimer = null;
  const box = document.getElementById("selection-text");
  const paint = () => selectionPaint(document, m, t, mac);

  const start = () => {
    if (m.task === "polish" && selectionPolishLanguage(m.text) === null) m.task = "translate";
    const mine = ++run;
    m.busy = m.text.trim() !== "";
    m.loading = false;
    m.done = null;
    m.error = null;
    paint();
    if (!m.busy) return Promise.resolve();
    return Promise.resolve()
      .then(() => invoke("selection_run", { task: m.task, text: m.text, tone: m.tone }))
      .then(
        (done) => {
          if (mine !== run) return;
          m.done = done && typeof done === "object" ? done : { text: "", language: "", check: [] };
          m.busy = false;
          paint();
        },
        (error) => {
          if (mine !== run) return;
          m.error = error && error.message !== undefined ? error.message : String(error);
          m.busy = false;
          paint();
        }
      );
  };

  const take = async () => {
    const answer = await Promise.resolve()
      .then(() => invoke("selection_current"))
      .catch(() => ({ id: 0 }));
    const a = answer && typeof answer === "object" ? answer : { id: 0 };
    const id = Number.isFinite(a.id) ? a.id : 0;
    if (m.id !== 0 && id === m.id) return;
    m = selectionFresh(m.tone);
    m.id = id;
    m.text = typeof a.text === "string" ? a.text : "";
    m.replace = a.replace === true;
    m.undo = a.undo === true;
    box.value = m.text;
    if (m.text === "") box.focus();
    await start();
  };

  const action = (name, args) =>
    Promise.resolve()
      .then(() => invoke(name, args))
      .catch((error) => {
        m.error = error && error.message !== undefined ? error.message : String(error);
        paint();
      });
  const copy = () => m.done && action("selection_copy", { text: String(m.done.text) });
  const replace = () => m.done && action("selection_replace", { text: String(m.done.text) });

  box.addEventListener("input", () => {
    m.text = box.value;
    m.replace = false;
    m.undo = false;
    if (editTimer !== null) cancel(editTimer);
    editTimer = later(() => {
      editTimer = null;
      start();
    }, SELECTION_EDIT_DELAY_MS);
  });
  for (const task of ["translate", "polish"]) {
    document.getElementById("selection-tab-" + task).addEventListener("click", () => {
      if (m.task === task) return;
      m.task = task;
      start();
    });
  }
  for (const tone of ["casual", "polite"]) {
    document.getElementById("selection-tone-" + tone).addEventListener("click", () => {
      if (m.tone === tone) return;
      m.tone = tone;
      try {
        storage.setItem(SELECTION_TONE_KEY, tone);
      } catch (e) {
        // the tone holds for this window only
      }
      start();
    });
  }
  document.getElementById("selection-copy").addEventListener("click", copy);
  document.getElementById("selection-replace").addEventListener("click", replace);
  document.getElementById("selection-undo").addEventListener("click", () => {
    m.undo = false;
    paint();
    action("selection_undo", {});
  });
  const close = () => action("selection_close", {});
  document.getElementById("selection-close").addEventListener("click", close);
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape") {
      event.preventDefault();
      close();
    } else if (event.key === "Enter" && (mac ? event.metaKey : event.ctrlKey) && m.done && !m.busy && !m.error) {
      event.preventDefault();
      if (m.replace) replace();
      else copy();
    }
  });

  const title = () => {
    document.title = t("selection.window");
  };
  return Promise.resolve()
    .then(() => invoke("get_settings"))
    .catch(() => ({}))
    .then(async (answer) => {
      try {
        await initI18nFrom(answer && typeof answer === "object" ? answer : {});
      } catch (e) {
        // the keys' English stays
      }
      title();
      listen("selection", () => take()).catch(() => {});
      listen("selection-loading", () => {
        if (!m.busy) return;
        m.loading = true;
        paint();
      }).catch(() => {});
      listen(
        "settings",
        followUiLanguage(
          () => {
            title();
            paint();
          },
          () => invoke("get_settings")
        )
      ).catch(() => {});
      await take();
      document.documentElement.dataset.ready = "1";
    });
}

if (document.documentElement.dataset.page === "selection") {
  selectionPage({ invoke, listen, storage: window.localStorage });
}
