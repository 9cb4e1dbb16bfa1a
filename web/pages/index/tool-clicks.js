// The clicks of the captions window's tools that only open a window or save a setting: the ⋯ menu clicks these
// buttons, so each works the same from the menu as from a toolbar.
"use strict";

// TOOL_CLICKS: per tool button, what its click does, given the page's {invoke, settings(), say, t}.
const TOOL_CLICKS = Object.freeze({
  "glossary-tool": (c) => c.quiet(c.invoke("open_window", { label: "settings", page: "translation" })),
  "speech-tool": (c) => c.quiet(c.invoke("open_window", { label: "speak" })),
  "boost-tool": (c) => c.quiet(c.invoke("open_window", { label: "settings", page: "captions" })),
  "saved-tool": (c) => c.quiet(c.invoke("open_window", { label: "saved" })),
  settings: (c) => c.quiet(c.invoke("open_window", { label: "settings" })),
  "report-tool": (c) => c.quiet(c.invoke("report_open")),
  tell: (c) => c.invoke("tell_participants").catch(() => c.say(c.t("captions.tell.failed"))),
  "my-words-tool": (c) => c.save({ my_words: c.settings().my_words === false }),
  "mini-tool": (c) => c.save({ caption_mini: c.settings().caption_mini !== true }),
});

// wireToolClicks: the buttons of the table, clicked; a failed save flashes its text.
function wireToolClicks(doc, { invoke, settings, say, t }) {
  const call = (name, args) => {
    try {
      return invoke(name, args);
    } catch (err) {
      return Promise.reject(err);
    }
  };
  const c = {
    invoke: call,
    settings: () => settings() || {},
    say,
    t,
    quiet: (p) => p.catch(() => {}),
    save: (patch) => call("save_settings", { patch }).catch((err) => say(typeof err === "string" ? err : (err && err.message) || "")),
  };
  for (const [id, act] of Object.entries(TOOL_CLICKS)) {
    const b = doc.getElementById(id);
    if (b) b.addEventListener("click", () => act(c));
  }
}
