// Saving a meeting's notes: the start line's words, which say what is kept of this meeting. The switch that
// saves the notes is not built yet: the page mounts it, nothing shows and nothing is saved.
"use strict";

const REMINDER_KEYS = Object.freeze([
  "captions.reminder",
  "captions.viewing_reminder",
  "captions.viewing_reminder_keeping",
  "captions.reminder_saving_notes",
  "captions.reminder_saving_transcript",
  "captions.reminder_saving_captions",
]);

// reminderKey: the start line's key. Watching speaks of the video's rights (and of subtitles being kept); a
// meeting tells the people present what is kept: nothing, the notes, the notes and the whole transcript, or,
// where there are no notes to make (same-language captions, a device too slow for live notes), the captions.
function reminderKey({ viewing, saving, transcript, captionsOnly, keeping } = {}) {
  if (viewing) return keeping ? "captions.viewing_reminder_keeping" : "captions.viewing_reminder";
  if (!saving) return "captions.reminder";
  if (captionsOnly) return "captions.reminder_saving_captions";
  return transcript ? "captions.reminder_saving_transcript" : "captions.reminder_saving_notes";
}

// mountSaving: the saving switch in `box`; each redraw reports its state (not saving).
function mountSaving(box, head, { changed } = {}) {
  const redraw = () => {
    if (typeof changed === "function") changed({ on: false, transcript: false });
  };
  return Object.assign(redraw, { redraw }); // callable, or through its name
}
