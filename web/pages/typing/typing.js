// The speak-to-type indicator: a card at the bottom of a transparent window that never takes the keyboard. The
// program sends each view as "speak-to-type" and the page asks for the current one once at load; the buttons
// send their action back. Loaded after the kit, the translation runtime and the shortcut keys.
//
//   typingPage({ invoke, listen });   // what typing.html runs
"use strict";

// The failure codes with a text of their own; any other code reads as typing.failed.other.
const TYPING_FAILED_OWN = [
  "mic_denied", "korean_missing", "models_missing", "no_room",
  "insert_permission", "insert_clipboard", "insert_blocked", "insert_unsupported",
];
const TYPING_OUTCOMES = { nothing: "typing.nothing", not_ready: "typing.not_ready", cancelled: "typing.cancelled", expired: "typing.expired" };

// typingFailedKey: the text of a failure code ("undo-blocked" and the other "undo-" codes share one).
function typingFailedKey(code) {
  const c = String(code == null ? "" : code).replace(/-/g, "_");
  if (c.startsWith("undo_")) return "typing.failed.undo";
  return TYPING_FAILED_OWN.includes(c) ? "typing.failed." + c : "typing.failed.other";
}

// typingView: what the card shows for `view` (the program's payload, or anything else), through the translator
// `tr(key, values)`: {status, busy, warn, words (null, or {text, draft}), hint, buttons (action names), tone}.
function typingView(view, tr) {
  const v = view && typeof view === "object" && !Array.isArray(view) ? view : {};
  const str = (x) => (typeof x === "string" ? x : "");
  const text = str(v.text);
  const words = (draft) => ({ text, draft: draft ? str(v.draft) : "" });
  const tone = tr(v.tone === "casual" ? "typing.tone.casual" : "typing.tone.polite");
  const shown = { status: "", busy: false, warn: false, words: null, hint: "", buttons: [], tone };
  switch (v.phase) {
    case "loading":
      return { ...shown, status: tr("typing.loading"), busy: true, buttons: ["cancel"] };
    case "listening": {
      const hint = v.toggle === true ? tr("typing.toggle_hint", { keys: keyLabel(str(v.keys), false) }) : tr("typing.hold_hint");
      return { ...shown, status: tr("typing.listening"), words: words(true), hint, buttons: ["tone", "cancel"] };
    }
    case "finishing":
      return { ...shown, status: tr("typing.finishing"), busy: true, words: words(true), buttons: ["tone", "cancel"] };
    case "preview": {
      const rewriting = v.rewriting === true;
      return {
        ...shown,
        status: tr(rewriting ? "typing.rewriting" : "typing.preview"),
        busy: rewriting,
        words: words(false),
        hint: tr("typing.preview_hint"),
        buttons: rewriting ? ["tone", "cancel"] : ["insert", "tone", "cancel"],
      };
    }
    case "typing":
      return { ...shown, status: tr("typing.typing"), busy: true, words: words(false) };
    case "done":
      return { ...shown, status: tr("typing.done"), words: words(false), buttons: v.undo === true ? ["undo"] : [] };
    case "undone":
      return { ...shown, status: tr("typing.undone") };
    case "slow":
      return { ...shown, status: tr("typing.slow"), warn: true };
    case "permission":
      return { ...shown, status: tr("typing.permission"), warn: true };
    case "failed": {
      const error = v.error !== undefined && v.error !== null ? (typeof v.error === "string" ? v.error : JSON.stringify(v.error)) : str(v.code);
      return { ...shown, status: tr(typingFailedKey(v.code), { error }), warn: true, words: words(false) };
    }
    default:
      if (typeof v.phase === "string" && Object.prototype.hasOwnProperty.call(TYPING_OUTCOMES, v.phase)) {
        return { ...shown, status: tr(TYPING_OUTCOMES[v.phase]) };
      }
      return shown;
  }
}

// typingPaint: the card for `shown`, every text through textContent (the buttons' words through `tr`).
function typingPaint(doc, shown, tr) {
  const card = doc.getElementById("typing-card");
  card.hidden = shown.status === "";
  card.classList.toggle("busy", shown.busy);
  card.classList.toggle("warn", shown.warn);
  doc.getElementById("typing-status-text").textContent = shown.status;
  const words = doc.getElementById("typing-words");
  words.hidden = !shown.words || (shown.words.text === "" && shown.words.draft === "");
  doc.getElementById("typing-text").textContent = shown.words ? shown.words.text : "";
  const draft = shown.words ? shown.words.draft : "";
  doc.getElementById("typing-draft").textContent = draft && shown.words.text ? " " + draft : draft;
  doc.getElementById("typing-hint").textContent = shown.hint;
  for (const button of doc.querySelectorAll("[data-act]")) button.hidden = !shown.buttons.includes(button.dataset.act);
  doc.getElementById("typing-tone").textContent = shown.tone;
  for (const act of ["insert", "cancel", "undo"]) doc.getElementById("typing-" + act).textContent = tr("typing." + act);
}

// typingPage: the page's start: the texts of the settings' language, the document's title, the view as it
// comes, the current one asked for once, the buttons' actions and the language following "settings".
function typingPage({ invoke, listen }) {
  let view = null;
  const paint = () => typingPaint(document, typingView(view, t), t);
  for (const button of document.querySelectorAll("[data-act]")) {
    button.addEventListener("click", () => {
      Promise.resolve()
        .then(() => invoke("speak_to_type_act", { action: button.dataset.act }))
        .catch(() => {});
    });
  }
  const title = () => {
    document.title = t("typing.window");
  };
  return invoke("get_settings")
    .catch(() => ({}))
    .then(async (answer) => {
      try {
        await initI18nFrom(answer && typeof answer === "object" ? answer : {});
      } catch (e) {
        // the keys' English stays
      }
      title();
      listen("speak-to-type", (event) => {
        view = event ? event.payload : null;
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
      const current = await invoke("speak_to_type_view").catch(() => null);
      // A view that came meanwhile is newer than the answer.
      if (view === null) view = current;
      paint();
      document.documentElement.dataset.ready = "1";
    });
}

if (document.documentElement.dataset.page === "typing") {
  typingPage({ invoke, listen });
}
