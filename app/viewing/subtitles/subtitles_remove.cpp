#include "viewing/subtitles/subtitles_remove.h"

#include <unistd.h>

#include <array>
#include <system_error>

#include "viewing/subtitles/saved_subtitles.h"

namespace tavro::app::viewing {

bool subtitle_file_name_matches(std::string_view name) {
  if (name.ends_with(".tmp")) name.remove_suffix(4);
  constexpr std::array<std::string_view, 3> kEndings = {".json", ".srt", ".vtt"};
  for (const std::string_view ending : kEndings) {
    if (name.ends_with(ending)) return subtitles_id_valid(name.substr(0, name.size() - ending.size()));
  }
  return false;
}

void subtitles_files_remove(const std::filesystem::path& folder) {
  std::error_code failed;
  std::filesystem::directory_iterator listing(folder, failed);
  if (failed) return;
  for (const std::filesystem::directory_iterator end; listing != end; listing.increment(failed)) {
    if (failed) return;
    const std::filesystem::path& path = listing->path();
    if (!subtitle_file_name_matches(path.filename().native())) continue;
    // unlink takes a link itself away and refuses a folder.
    (void)::unlink(path.c_str());
  }
}

}  // namespace tavro::app::viewing
