// The model catalogue as read: the embedded list is this build's own, but a model store or a later release
// hands over a catalogue of the same form, and reading it strictly is the only guard between it and the
// downloads.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "models/catalogue_read.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tavro::Result<tavro::models::Manifest> manifest =
      tavro::models::read_manifest(tavro::fuzz::text_of(data, size));
  (void)manifest;
  return 0;
}
