#include <string>

#include "core/lifecycle/config_migrate.h"
#include "core/product.h"

namespace tavro::app::core {

std::string earlier_identifier([[maybe_unused]] const base::EnvLookup& env) {
#ifdef TAVRO_TEST_SEAMS
  // Lets a test try the real program's move, which this build never makes.
  if (auto named = env("TAVRO_TEST_EARLIER_IDENTIFIER")) return *named;
#endif
  return std::string(kEarlierIdentifier);
}

}  // namespace tavro::app::core
