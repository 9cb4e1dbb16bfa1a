// A saved meeting's notes file in the notes folder, which the user may have copied in, edited or damaged: the
// reader the notes list and the saved meeting's page go through.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "meeting/saved_notes/notes_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::string_view kId = "tavro-notes-1700000000000";
  (void)tavro::fuzz::scratch_file(std::string(kId) + ".json", tavro::fuzz::text_of(data, size));
  (void)tavro::app::meeting::saved_notes_read(tavro::fuzz::scratch_folder(), kId);
  return 0;
}
