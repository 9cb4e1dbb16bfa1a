// MeetingNotesState: the record of the running meeting, one for the App behind its own lock: its live notes
// and their translation, its final lines, its marked moments, the languages heard and the user's saving
// choices. The meetings feature (app/meeting) changes it and writes the meeting's saved-notes file from it.
//
//   meeting_notes(app).with([](MeetingNotesState& notes) noexcept { return notes.lines.size(); });
//
// Saving is on exactly when `file` is set. The holder of the lock keeps it for a whole operation, the file
// write included, so that two writes of one meeting never interleave.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/marks/meeting_marks.h"

namespace tavro::app::meeting {

// kNotesLinesMax, kNotesMarksMax, kNotesHeardMax: the record's bounds (the oldest line goes first).
inline constexpr std::size_t kNotesLinesMax = 20'000;
inline constexpr std::size_t kNotesMarksMax = 500;
inline constexpr std::size_t kNotesHeardMax = 8;

struct MeetingNotesState {
  // A reset (notes_clear) empties these ...
  std::optional<std::uint64_t> pending_line;         // the line still being drafted, not yet among `lines`
  std::optional<std::uint64_t> meeting_start;        // milliseconds since 1970 at which the session started
  std::vector<std::string> heard;                    // source languages of the final lines, first heard first
  std::optional<std::filesystem::path> file;         // the saved-notes file while saving is on
  std::optional<std::string> error;                  // the last failed write's text; a good write clears it
  std::optional<std::string> mine;                   // the user's own language (the pair's target)
  std::optional<nlohmann::json> notes;               // the latest notes object (without "kind" and "final")
  std::optional<nlohmann::json> translation_source;  // {"from", "language", "texts"} of the notes
  core::LineEntries lines;                           // the final lines by id ({"id", "speaker", "source", ...})
  core::MeetingMarks marks;                          // the marked moments by line id ({"at", "label"})
  bool server = false;                               // a line came from the cloud or a retranslation
  std::uint64_t written_bytes = 0;                   // the file's size at its last whole write
  std::uint64_t journal_bytes = 0;                   // the lines appended beside it since then
  // ... and keeps these.
  std::uint64_t started = 0;  // the file's `started` value, which names it
  bool save_transcript = false;
  bool save_bilingual = false;
  bool mask = false;  // mask personal details when writing (the setting mask_personal)
};

}  // namespace tavro::app::meeting
