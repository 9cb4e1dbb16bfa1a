// The kept sessions in the saved-notes folder: each is "tavro-subtitles-<digits>" with the extensions "json"
// (the side file that makes it a kept session), "srt" and "vtt". The settings page lists them, newest first,
// and deletes one session's three files.
//
//   nlohmann::json listed = saved_subtitles_list(folder);          // {"dir": ..., "sessions": [...]}
//   Result<void> gone = subtitles_delete_files(folder, "tavro-subtitles-1700000000000");
//
// Files in the folder are outside input: only names that are session ids are ever read or deleted, side files
// are read with a bounded size and nesting, and anything unreadable is left out.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"

namespace tavro::app::viewing {

// subtitles_id_valid: "tavro-subtitles-" followed by 1 to 20 ASCII digits, nothing else.
bool subtitles_id_valid(std::string_view id);

// subtitles_read: the list element of the folder entry `entry` of `folder`: {"cues", "id", "languages",
// "srt", "started", "updated", "vtt"}, the side file's members copied (null when absent). None for a name that
// is no "<id>.json", a file that cannot be read or is not JSON, or one whose "tavro_subtitles" is no unsigned
// integer.
std::optional<nlohmann::json> subtitles_read(const std::filesystem::path& folder,
                                             const std::filesystem::directory_entry& entry);

// saved_subtitles_entries: subtitles_read of every entry of `folder` (not of its subfolders), in the listing's
// order; none when the folder cannot be read.
std::vector<nlohmann::json> saved_subtitles_entries(const std::filesystem::path& folder);

// saved_subtitles_list: {"dir": the folder's text, "sessions": the entries by "started", newest first (one
// without a number last, equal ones in the listing's order)}.
nlohmann::json saved_subtitles_list(const std::filesystem::path& folder);

// subtitles_delete_files: deletes "<id>.json", "<id>.srt" and "<id>.vtt" in `folder`, in that order, passing
// over missing ones. Fails with InvalidInput "not a saved session: <id>" for an id that is no session id
// (nothing deleted), or with the system's text at the first file that cannot be deleted (the later ones stay).
[[nodiscard]] Result<void> subtitles_delete_files(const std::filesystem::path& folder, std::string_view id);

}  // namespace tavro::app::viewing
