#include "numguard/internal/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace tavro::numguard::internal {

std::optional<double> parse_decimal(std::string_view text) {
  bool digit = false;
  bool point = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

double digit_run_value(std::string_view run) {
  if (const std::optional<double> value = parse_decimal(run)) return *value;
  // parse_decimal refuses a well-formed run only when it overflows.
  const bool well_formed =
      std::count(run.begin(), run.end(), '.') < 2 &&
      std::all_of(run.begin(), run.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); }) &&
      std::any_of(run.begin(), run.end(), [](char c) { return c >= '0' && c <= '9'; });
  return well_formed ? std::numeric_limits<double>::infinity() : 0.0;
}

std::string shortest_decimal(double value) {
  char buffer[400];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc{}) return {};
  return std::string(buffer, end);
}

}  // namespace tavro::numguard::internal
