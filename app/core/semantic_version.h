// SemanticVersion: a version as semantic versioning writes it: "MAJOR.MINOR.PATCH", optionally followed by
// "-" and pre-release identifiers and by "+" and build identifiers ("0.1.6", "1.0.0-rc.1+linux").
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tavro::app::core {

struct SemanticVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t patch = 0;
  std::string pre_release;  // "rc.1"; empty: none
  std::string build;        // "linux"; empty: none

  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

// semantic_version_parse: the version written in `text`. Fails with InvalidInput "the version is not a
// semantic version" unless it is three dot-separated numbers (digits only, no leading zero but in "0", each at
// most 4294967295), then optionally "-" and dot-separated non-empty identifiers of letters, digits and hyphens
// (numeric ones without a leading zero), then optionally "+" and identifiers of the same characters.
[[nodiscard]] Result<SemanticVersion> semantic_version_parse(std::string_view text);

// semantic_version_compare: the precedence of semantic versioning: the three numbers in order, then a version
// with a pre-release before the same version without one, pre-release identifiers compared one by one
// (numeric ones as numbers and before any other, the others in ASCII order; fewer identifiers first when all
// before are equal). The build identifiers play no part ("1.0.0+a" and "1.0.0+b" are equivalent).
std::strong_ordering semantic_version_compare(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace tavro::app::core
