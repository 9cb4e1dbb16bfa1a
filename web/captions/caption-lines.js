// The rules of a caption line that the captions window and the room window share: how many lines stay, how
// long a new line holds a draft back, what a line shows, which part of a draft shows, and how speakers are
// named and coloured (each page sets its own five colours as --spk1 to --spk5).
"use strict";

const KEEP = 500; // lines kept in memory; older ones are forgotten
const HOLD_MS = 2500; // a new line stays at least this long before a draft or the music mark replaces it
const SPEAKER_COLOURS = 5;

// captionText: what a line shows: its translation, or the words as heard when there is none.
function captionText(line) {
  if (!line) return "";
  return line.target ? String(line.target) : String(line.source == null ? "" : line.source);
}

const collapsedSpace = (s) => String(s == null ? "" : s).replace(/\s+/g, " ").trim();

// sameAsHeard: the caption says exactly what was heard, once white space is collapsedSpace.
function sameAsHeard(line) {
  return !!line && collapsedSpace(captionText(line)) === collapsedSpace(line.source);
}

// visibleDraft: the draft translation without its last `masked` units (words, or characters for languages
// written without spaces); empty when nothing is left.
function visibleDraft(target, masked, unit) {
  const text = String(target == null ? "" : target);
  const n = Number.isInteger(masked) && masked > 0 ? masked : 0;
  if (unit === "chars") {
    const cps = Array.from(text.trim());
    if (cps.length <= n) return "";
    return cps
      .slice(0, cps.length - n)
      .join("")
      .replace(/\s+$/u, "");
  }
  const words = text.split(" ");
  if (words.length <= n) return "";
  return words.slice(0, words.length - n).join(" ");
}

// speakerName: the confirmed name, else the numbered label.
function speakerName(names, n, t) {
  const name = names && names.get(n);
  return name ? name : t("captions.speakers.label", { n });
}

// speakerColour: the speaker's colour property, five colours in turn.
function speakerColour(n) {
  const k = Number.isInteger(n) ? n : 1;
  return "var(--spk" + ((((k - 1) % SPEAKER_COLOURS) + SPEAKER_COLOURS) % SPEAKER_COLOURS + 1) + ")";
}
