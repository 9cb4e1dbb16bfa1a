#include "net/request_values.h"

#include "base/text.h"

namespace tavro::net {

std::optional<std::string_view> query_param(std::string_view query, std::string_view name) {
  while (true) {
    const std::size_t amp = query.find('&');
    const std::string_view piece = query.substr(0, amp);
    const std::size_t eq = piece.find('=');
    if (eq != std::string_view::npos && piece.substr(0, eq) == name) return piece.substr(eq + 1);
    if (amp == std::string_view::npos) return std::nullopt;
    query.remove_prefix(amp + 1);
  }
}

std::optional<std::uint64_t> parse_unsigned(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  return base::decimal_value(text);
}

std::optional<std::string_view> header_value(HeaderList headers, std::string_view name) {
  for (const auto& [key, value] : headers)
    if (base::iequals_ascii(key, name)) return std::string_view(value);
  return std::nullopt;
}

}  // namespace tavro::net
