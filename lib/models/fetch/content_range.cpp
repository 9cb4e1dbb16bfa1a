#include "models/fetch/content_range.h"

#include <charconv>

namespace tavro::models {
namespace {

std::optional<std::uint64_t> decimal(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

bool content_range_fits(const std::optional<std::string>& value, std::uint64_t offset, std::uint64_t expected) {
  if (!value || value->empty()) return false;
  for (const char c : *value) {
    if (c != '\t' && (c < ' ' || c > '~')) return false;
  }
  std::string_view rest = *value;
  if (!rest.starts_with("bytes ")) return false;
  rest.remove_prefix(6);
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return false;
  const std::string_view range = rest.substr(0, slash);
  const std::size_t dash = range.find('-');
  if (dash == std::string_view::npos) return false;
  const auto first = decimal(range.substr(0, dash));
  const auto last = decimal(range.substr(dash + 1));
  const auto length = decimal(rest.substr(slash + 1));
  if (!first || !last || !length) return false;
  return *first == offset && *last >= offset && *last < expected && *length == expected;
}

}  // namespace tavro::models
