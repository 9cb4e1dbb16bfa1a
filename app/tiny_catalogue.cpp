// The catalogue of tavro-tiny: the tiny store's (tools/tiny-store) in place of the program's own. Defining
// the catalogue's bytes here keeps the linker from taking the embedded catalogue's member of tavro_models.
#include "embedded/tiny_catalogue.h"

#include "models/manifest.h"

namespace tavro::models {

std::string_view embedded_catalogue_text() {
  const auto bytes = embedded::tiny_catalogue();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace tavro::models
