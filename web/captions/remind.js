// The reminder to tell everyone: where all parties must agree before a device listens, one line over the
// captions says so for a few seconds as a session starts, then fades. Start never waits for it; a tap hides it.
"use strict";

const REMIND_MS = 4000;
const REMIND_FADE_MS = 300; // as long as the sheets' opacity transition

function remindsAtStart(settings) {
  return !!settings && !!settings.all_party_consent && settings.profile !== "viewing";
}

// showReminder: shows `text` on the line `el` for `opts.ms`, then fades and hides it. The two pending timers
// are kept on the line, so showing again restarts the time. `opts.timers`: {setTimeout, clearTimeout}.
function showReminder(el, text, opts = {}) {
  if (!el) return;
  const ms = opts.ms == null ? REMIND_MS : opts.ms;
  const timers = opts.timers || el.ownerDocument.defaultView;
  const clear = () => {
    for (const id of el.remindTimers || []) timers.clearTimeout(id);
    el.remindTimers = [];
  };
  const hide = () => {
    clear();
    el.hidden = true;
    el.classList.remove("gone");
  };
  clear();
  el.textContent = text;
  el.classList.remove("gone");
  el.hidden = false;
  el.onclick = hide;
  el.remindTimers = [
    timers.setTimeout(() => el.classList.add("gone"), ms),
    timers.setTimeout(hide, ms + REMIND_FADE_MS),
  ];
}

// remindAtStart: the reminder of a session starting with these settings; true when it shows.
function remindAtStart(el, settings, t, opts) {
  if (!remindsAtStart(settings)) return false;
  showReminder(el, t("captions.remind_tell"), opts);
  return true;
}
