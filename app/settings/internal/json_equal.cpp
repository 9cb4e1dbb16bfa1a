#include "settings/internal/json_equal.h"

#include <cstdint>

namespace tavro::app::settings::internal {
namespace {

using nlohmann::json;

// Integers compare by sign and value (a signed and an unsigned form of one value are equal), floating-point
// values as doubles; an integer never equals a floating-point value, so 1 and 1.0 differ.
bool same_number(const json& a, const json& b) {
  if (a.is_number_float() || b.is_number_float()) {
    return a.is_number_float() && b.is_number_float() && a.get<double>() == b.get<double>();
  }
  const auto negative = [](const json& v) {
    return v.is_number_integer() && !v.is_number_unsigned() && v.get<std::int64_t>() < 0;
  };
  if (negative(a) != negative(b)) return false;
  if (negative(a)) return a.get<std::int64_t>() == b.get<std::int64_t>();
  return a.get<std::uint64_t>() == b.get<std::uint64_t>();
}

}  // namespace

bool same_value(const json& a, const json& b) {
  if (a.is_number() && b.is_number()) return same_number(a, b);
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!same_value(a[i], b[i])) return false;
    }
    return true;
  }
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
      if (ia.key() != ib.key() || !same_value(ia.value(), ib.value())) return false;
    }
    return true;
  }
  return a == b;
}

}  // namespace tavro::app::settings::internal
