// The built-in trust roots this build embeds (see lib/base/CMakeLists.txt for the bundle it takes).
#include "embedded/built_in_trust_roots.h"

#include "base/trust_roots.h"

namespace tavro::base {

std::string_view built_in_trust_roots() {
  const auto bytes = embedded::built_in_trust_roots();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace tavro::base
