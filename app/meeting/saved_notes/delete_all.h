// Deleting every saved meeting of a folder, for the deletion of the program's local data.
//
//   saved_notes_delete_all(saved_notes_dir(app), /*remove_folder=*/notes_dir_was_blank);
#pragma once

#include <filesystem>
#include <string_view>

namespace tavro::app::meeting {

// saved_notes_file_name: "<id>.json", "<id>.json.tmp" or the journal "<id>.json.lines" of a valid saved-meeting
// id, nothing else.
bool saved_notes_file_name(std::string_view name);

// saved_notes_delete_all: deletes every entry of `folder` named saved_notes_file_name (a link is removed,
// never followed), then, with `remove_folder`, the folder itself when it is empty. Every failure is passed
// over: a folder that cannot be listed or does not exist, an entry or a folder that cannot be removed.
void saved_notes_delete_all(const std::filesystem::path& folder, bool remove_folder);

}  // namespace tavro::app::meeting
