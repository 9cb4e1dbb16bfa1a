// The meeting record's operations on the record itself, for a caller that holds its lock: taking one engine
// payload, the saving switch, the status and the reset. Each answers the events its caller sends once the
// lock is released ("notes-saving" with the status, and whether the marks are due to be sent again).
//
//   NotesEvents events = meeting_notes(app).with([&](MeetingNotesState& r) noexcept {
//     return notes_take_event(r, payload, {.mask = settings.mask_personal, .now_ms = now});
//   });
//   if (events.saving_status) emit("notes-saving", *events.saving_status);
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "meeting/record/meeting_notes.h"

namespace tavro::app::meeting {

// NotesEvents: what the caller sends after the lock is released.
struct NotesEvents {
  std::optional<nlohmann::json> saving_status;  // "notes-saving" with this status (a write failed)
  bool marks_due = false;                       // the marks changed: "marks" is to be sent again
};

// TakeFacts: what taking a payload reads besides the payload: the setting mask_personal and the wall time.
struct TakeFacts {
  bool mask = false;
  std::uint64_t now_ms = 0;
};

// notes_take_event: one "engine" payload into the record: notes, their translation, the pending line, a
// discarded line (its mark moves to the newest final line or goes) and final lines (at most kNotesLinesMax,
// the oldest dropped; the heard languages, at most kNotesHeardMax). While saving is on the file is rewritten
// when what it holds changed. A payload without a string "kind", or without the id its kind needs (a
// non-negative integer), changes nothing.
NotesEvents notes_take_event(MeetingNotesState& record, const nlohmann::json& payload, const TakeFacts& facts) noexcept;

// notes_status_of: {"bilingual", "error" (text or null), "on", "transcript"}.
nlohmann::json notes_status_of(const MeetingNotesState& record);

// notes_clear: the record after a reset: the meeting's notes, lines, marks, languages, file and error go;
// `started`, the two saving choices and `mask` stay.
void notes_clear(MeetingNotesState& record) noexcept;

// SavingChoice: the saving switch's arguments.
struct SavingChoice {
  std::filesystem::path folder;  // the notes folder
  bool on = false;
  bool transcript = false;
  bool bilingual = false;
};

// notes_saving_turn: on: names the file "tavro-notes-<started>.json" in the folder when none is set (started:
// the meeting's start, else `now_ms`), keeps the choices and writes at once; a failed write switches saving
// off again and answers its text (kept in `error`). Off: no file and no error; the choices stay.
std::optional<std::string> notes_saving_turn(MeetingNotesState& record, const SavingChoice& choice,
                                             std::uint64_t now_ms) noexcept;

}  // namespace tavro::app::meeting
