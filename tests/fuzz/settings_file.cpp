// The settings file "config.json", which another build may have written and the user may have edited: read
// as the start reads it (decoded, repaired, kept in range) and as a single member is read from it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "settings/file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = tavro::fuzz::scratch_file("config.json", tavro::fuzz::text_of(data, size));
  (void)tavro::app::settings::settings_load(file, "en");
  (void)tavro::app::settings::settings_file_value(file);
  return 0;
}
