#include "settings/internal/json_equal.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace tavro::app::settings::internal {
namespace {

using nlohmann::json;

// A whole number as sign and magnitude, so that signed, unsigned and integral doubles compare exactly.
struct Whole {
  bool negative;
  std::uint64_t magnitude;
};

std::optional<Whole> whole(const json& v) {
  if (v.is_number_unsigned()) return Whole{false, v.get<std::uint64_t>()};
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    return i < 0 ? Whole{true, 0 - static_cast<std::uint64_t>(i)} : Whole{false, static_cast<std::uint64_t>(i)};
  }
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::floor(d) != d) return std::nullopt;
  const double magnitude = std::fabs(d);
  if (magnitude >= 18446744073709551616.0) return std::nullopt;  // 2^64: beyond every integer JSON holds here
  return Whole{d < 0, static_cast<std::uint64_t>(magnitude)};
}

bool same_number(const json& a, const json& b) {
  if (a.is_number_float() && b.is_number_float()) return a.get<double>() == b.get<double>();
  const auto x = whole(a);
  const auto y = whole(b);
  if (!x || !y) return false;
  if (x->magnitude == 0 && y->magnitude == 0) return true;  // -0.0 and 0
  return x->negative == y->negative && x->magnitude == y->magnitude;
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
