/*
 * Picks a folder's entries by name alone, never opening them, and removes the matches in a second
 * pass.
 */
#include "meeting/saved_notes/delete_all.h"

#include <string>
#include <system_error>
#include <vector>

#include "base/text.h"
#include "meeting/saved_notes/notes_id.h"

namespace tavro::app::meeting {

bool saved_notes_file_name(std::string_view name) {
  constexpr std::string_view kTmp = ".tmp";
  constexpr std::string_view kJournal = ".lines";
  // At most one suffix comes off: "tavro-notes-0.json.tmp" is judged as "tavro-notes-0.json".
  if (name.ends_with(kTmp)) {
    name.remove_suffix(kTmp.size());
  } else if (name.ends_with(kJournal)) {
    name.remove_suffix(kJournal.size());
  }
  return saved_notes_id_of_file(name).has_value();
}

void saved_notes_delete_all(const std::filesystem::path& folder, bool remove_folder) {
  // Paths are gathered first so that no entry is removed while the folder is still being listed; a
  // listing that fails midway still leaves those found so far to delete.
  std::vector<std::filesystem::path> doomed;
  std::error_code failed;
  for (auto entry = std::filesystem::directory_iterator(folder, failed);
       !failed && entry != std::filesystem::directory_iterator(); entry.increment(failed)) {
    const std::string name = entry->path().filename().string();
    if (base::is_valid_utf8(name) && saved_notes_file_name(name)) doomed.push_back(entry->path());
  }
  for (const std::filesystem::path& path : doomed) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  if (remove_folder) {
    std::error_code ignored;
    std::filesystem::remove(folder, ignored);  // only an empty folder goes
  }
}

}  // namespace tavro::app::meeting
