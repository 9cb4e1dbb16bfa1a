// saved_meeting_write: a saved meeting written into a notes folder by the meetings feature's own writer, for
// the tests and the benchmark of term suggestions.
//
//   saved_meeting_write(folder, 200, {"We moved Kubernetes to Q3."});   // folder/tavro-notes-200.json
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "meeting/record/meeting_notes.h"
#include "meeting/saved_notes/notes_file.h"
#include "meeting/saved_notes/notes_id.h"

namespace tavro::app::testing {

// saved_meeting_write: the meeting numbered `started` whose transcript is `lines` (the heard texts, in
// order) and whose notes are `notes` (the notes object, when given); returns the file.
inline std::filesystem::path saved_meeting_write(const std::filesystem::path& folder, std::uint64_t started,
                                                 const std::vector<std::string>& lines,
                                                 std::optional<nlohmann::json> notes = std::nullopt) {
  meeting::MeetingNotesState record;
  record.started = started;
  record.file = meeting::saved_notes_path(folder, meeting::saved_notes_id_for(started));
  record.save_transcript = true;
  record.notes = std::move(notes);
  std::uint64_t id = 0;
  for (const std::string& line : lines) {
    ++id;
    record.lines[id] = {{"id", id}, {"source", line}, {"speaker", nullptr}, {"target", ""}};
  }
  (void)meeting::saved_notes_write(record, started + 1);
  return *record.file;
}

}  // namespace tavro::app::testing
