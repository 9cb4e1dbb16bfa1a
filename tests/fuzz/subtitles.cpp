// A kept subtitle session's side file in the saved-notes folder, which the settings page lists: read as the
// list reads each entry of the folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "fuzz_support.h"
#include "viewing/subtitles/saved_subtitles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file =
      tavro::fuzz::scratch_file("tavro-subtitles-1700000000000.json", tavro::fuzz::text_of(data, size));
  const std::filesystem::directory_entry entry(file);
  (void)tavro::app::viewing::subtitles_read(tavro::fuzz::scratch_folder(), entry);
  return 0;
}
