// Removing the kept subtitles from a folder when the user deletes the program's local data: only files named
// as kept subtitles go, so the user's other files in the same folder (the saved-notes folder) survive.
//
//   subtitles_files_remove(notes_folder);   // "tavro-subtitles-1700000000000.srt" goes, "notes.txt" stays
#pragma once

#include <filesystem>
#include <string_view>

namespace tavro::app::viewing {

// subtitle_file_name_matches: whether `name` is a kept subtitle file or one a write left behind: without a
// last ".tmp", it ends with ".json", ".srt" or ".vtt" (the first that fits, in that order) and what comes
// before is a session id (subtitles_id_valid: "tavro-subtitles-" and 1 to 20 ASCII digits).
bool subtitle_file_name_matches(std::string_view name);

// subtitles_files_remove: deletes every entry of `folder` (not of its sub-folders) whose name matches. An entry
// that is a link goes itself, never what it points to; a folder so named stays. Nothing is reported: a folder
// that cannot be listed, an entry that cannot be read and a file that cannot be deleted are passed over.
void subtitles_files_remove(const std::filesystem::path& folder);

}  // namespace tavro::app::viewing
