// The id of a saved meeting: "tavro-notes-" and the decimal digits of its start (milliseconds since 1970).
// Every reader of the notes folder (reading, deleting, the retention, deleting everything) checks names with
// saved_notes_id_valid, so that no other file in the folder is ever touched.
//
//   saved_notes_id_for(1700000000000);           // "tavro-notes-1700000000000"
//   saved_notes_id_valid("tavro-notes-0");       // true
//   saved_notes_id_valid("TAVRO-NOTES-1");       // false
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::app::meeting {

inline constexpr std::string_view kSavedNotesPrefix = "tavro-notes-";

// saved_notes_id_valid: "tavro-notes-" followed by 1 to 20 ASCII digits, nothing else.
bool saved_notes_id_valid(std::string_view id);

// saved_notes_id_for: the id of the meeting that started at `started_ms`.
std::string saved_notes_id_for(std::uint64_t started_ms);

// saved_notes_id_digits: the number the id's digits form, or none when it does not fit in 64 bits (the id
// must be valid).
std::optional<std::uint64_t> saved_notes_id_digits(std::string_view id);

// saved_notes_id_of_file: the id of a notes file name ("<id>.json"), or none for any other name.
std::optional<std::string> saved_notes_id_of_file(std::string_view name);

// saved_notes_path: the file of the id in `folder` ("<folder>/<id>.json").
std::filesystem::path saved_notes_path(const std::filesystem::path& folder, std::string_view id);

}  // namespace tavro::app::meeting
