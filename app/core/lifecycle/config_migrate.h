// The move of an earlier release's folders. The program's folders once had another name (the earlier
// identifier); the first start after the change moves what the old folders hold into the current ones, merges
// an old settings file into a fresh current one and points the path settings that named the old folders at
// the new ones. A marker ".moved-from-<earlier>" in each current folder stops later starts from looking again,
// also when the old folder comes back.
//
//   data_folder_migrate(app);   // the start-up's first step: nothing when TAVRO_CONFIG is set or no earlier
//                               // identifier is known
//
// Linux rules: a link is never followed. It is moved, copied and removed as a link, a linked folder is never
// entered, and a link in the current folder stands where a file would (it is left alone). Paths and their
// components compare exactly: this file system tells letter case apart and "\" is a character of a name.
// Settings files are written through write_file_atomic as two-space JSON, readable by the user only.
//
// Every failure is swallowed where it happens: the caller sees at most a folder that did not move. A copy that
// fails removes what it made and writes no marker, so the next start tries again; nothing in the current
// folders is ever lost. Runs on the calling thread and blocks on the file system.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "base/files.h"

namespace tavro::app::core {

class App;

// kMoveMarkerPrefix: the marker's name is this followed by the earlier identifier.
inline constexpr std::string_view kMoveMarkerPrefix = ".moved-from-";

// FolderMove: a folder whose content was moved, copied or merged in this run.
struct FolderMove {
  std::filesystem::path old_folder;
  std::filesystem::path new_folder;
};

// RenameFile: renames `from` to `to` without following links (std::rename); true when it did. Tests replace it
// to make a move fall back on the copy.
using RenameFile = std::function<bool(const std::filesystem::path& from, const std::filesystem::path& to)>;
bool rename_file(const std::filesystem::path& from, const std::filesystem::path& to);

// earlier_identifier: the earlier name of the program's folders (kEarlierIdentifier, empty in this build).
// Builds with the test seams take TAVRO_TEST_EARLIER_IDENTIFIER instead when it is set.
std::string earlier_identifier(const base::EnvLookup& env);

// config_migrate: the move. Nothing when TAVRO_CONFIG is set (to anything, "" included) or `earlier` is not
// one plain file name. The candidates are settings_folder_candidates(`program`) (the configuration folder,
// then the data folder; one when they are the same); the old folder of each is its parent joined with
// `earlier`. The current settings (<config folder>/config.json) are fresh when they do not read as an object
// or have no "notice_accepted". For each candidate N with an old folder O that is a directory:
//   N holds the marker: nothing.
//   N exists, settings fresh: folder_merge(O, N, top), the marker, a move (O, N).
//   N exists, settings not fresh: the marker only; the old content stays where it is.
//   N missing: its parent made, O renamed to N (else folder_copy_all, O staying); the marker and a move.
//     A copy that fails removes N again, with no marker.
// After at least one move, the path settings of config.json (models_dir, notes_dir, asr_model, asr_fallback,
// viewing_asr_model, translation_model, speaker_model, llama_server, recording) that are texts are rebased
// with path_value_rebase, and speed_measured_for piece by piece between its "|" (a piece it does not change
// stays byte for byte). The file is rewritten only when something changed. Returns the moves.
std::vector<FolderMove> config_migrate(const base::EnvLookup& env, const base::UserFolders& program,
                                       std::string_view earlier, const RenameFile& rename = rename_file);

// data_folder_migrate: the start-up's step: config_migrate over the App's environment and folders with
// earlier_identifier.
void data_folder_migrate(App& app);

// json_object_read: the file at `path` read as the settings load reads it (settings_file_value: its size
// limit, byte-order marks, UTF-16), when it is one JSON object; nullopt for a missing or unreadable file,
// text that is not JSON, or another JSON value.
std::optional<nlohmann::json> json_object_read(const std::filesystem::path& path);

// path_value_rebase: `text` trimmed of white space (Unicode's White_Space) with the first move whose old
// folder is a prefix of it, whole components compared exactly, replaced by that move's new folder; nullopt
// when the trimmed text is empty or no move applies ("/old-backup/x" is not inside "/old").
std::optional<std::string> path_value_rebase(std::string_view text, const std::vector<FolderMove>& moves);

// folder_copy_all: copies the tree at `source` into `target` (made with its missing parents): folders entered,
// regular files copied with their permissions, links copied as links. Anything else (a pipe, a socket, a
// device) cannot be copied. The first failure ends the copy and is its result; what was copied until then
// stays for the caller to remove.
[[nodiscard]] Result<void> folder_copy_all(const std::filesystem::path& source, const std::filesystem::path& target);

// folder_merge: moves the entries of `old_folder` into the existing `new_folder`: an entry whose name is free
// there is renamed (else copied: a file, a link as a link, a folder with folder_copy_all, which removes its
// partial copy when it fails); a folder meeting a folder is merged into it; at the top (`top`), an old
// "config.json" meeting a new one fills the new file's members that are missing, null or blank from the old
// one and is then deleted, unless the new file has "notice_accepted" or either is not an object. Any other
// entry whose name is taken stays where it is. Errors of single entries are ignored. Ends by removing
// `old_folder` when it is empty, and gives that result (the listing's failure when it could not be listed).
Result<void> folder_merge(const std::filesystem::path& old_folder, const std::filesystem::path& new_folder, bool top,
                          const RenameFile& rename = rename_file);

}  // namespace tavro::app::core
