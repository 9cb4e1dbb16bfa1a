// The catalogue bytes this build embeds (see lib/models/CMakeLists.txt for how a build chooses them).
#include "embedded/models_catalogue.h"
#include "models/manifest.h"

namespace tavro::models {

std::string_view embedded_catalogue_text() {
  const auto bytes = embedded::models_catalogue();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace tavro::models
