// The saved meetings the term suggestions read: the 20 highest-numbered saved-notes files of a folder, each
// with what its listing says of it, so that an unchanged listing can answer from the cache.
//
//   std::vector<NotesFileStamp> files = recent_saved_notes(folder);   // [{"tavro-notes-1700000000000", ...}, ...]
//
// Any thread; reads the folder's listing only, never a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavro::app::context::terms {

// kRecentNotesMax: how many files are listed; kRecentNoteBytesMax: the largest file listed.
inline constexpr std::size_t kRecentNotesMax = 20;
inline constexpr std::uint64_t kRecentNoteBytesMax = 16u << 20;

// NotesFileStamp: one listed saved-notes file; equal stamps are taken for an unchanged file.
struct NotesFileStamp {
  std::string id;  // the file name without ".json"
  std::uint64_t size = 0;
  std::optional<std::filesystem::file_time_type> modified;  // none when the listing could not tell

  friend bool operator==(const NotesFileStamp&, const NotesFileStamp&) = default;
};

// notes_file_number: the number of a saved-notes file's name: "tavro-notes-", an optional "+" and decimal
// digits that fit 64 bits, then ".json" (exact case). None for any other name, an overflowing number or a name
// that is not valid UTF-8.
std::optional<std::uint64_t> notes_file_number(std::string_view name);

// recent_saved_notes: the saved-notes files of `folder` (notes_file_number) of at most kRecentNoteBytesMax
// bytes, highest number first (equal numbers in listing order), the first kRecentNotesMax. An entry whose
// size cannot be read is left out; a folder that cannot be listed gives none.
std::vector<NotesFileStamp> recent_saved_notes(const std::filesystem::path& folder);

}  // namespace tavro::app::context::terms
