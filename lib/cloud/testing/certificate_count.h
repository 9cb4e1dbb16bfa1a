// For tests: how many certificates a set of trust roots holds, counted in its PEM text.
#pragma once

#include <cstddef>
#include <string_view>

#include "cloud/trust_roots.h"

namespace tavro::cloud::testing {

inline std::size_t certificate_count(const TrustRoots& roots) {
  constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
  std::size_t count = 0;
  for (std::size_t at = roots.pem().find(kBegin); at != std::string_view::npos; at = roots.pem().find(kBegin, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace tavro::cloud::testing
