// The rules over the settings record that more than one page asks: the kind of session, the room view and the
// language the captions are in. Each takes a settings record (or nothing, which no rule holds for).
"use strict";

// watching: captions of a video or a media file.
function watching(s) {
  return !!s && s.profile === "viewing";
}

// talk: the user gives a talk; a talk is always interpreted.
function talk(s) {
  return !!s && s.profile === "talk";
}

// meeting: an online call or an in-person meeting.
function meeting(s) {
  return !!s && s.profile === "meeting";
}

// roomView: the in-person meeting shown in the room view.
function roomView(s) {
  return !!s && !talk(s) && s.mode === "room" && !!s.room_view;
}

// sameLanguageChosen: the user chose captions in the language spoken. The mode switch shows the choice as it is
// saved, in every mode; whether the captions follow it is `sameLanguage`.
function sameLanguageChosen(s) {
  return !!s && s.caption_language === "same";
}

// sameLanguage: the captions are the words as heard: chosen, and never in a talk.
function sameLanguage(s) {
  return sameLanguageChosen(s) && !talk(s);
}
