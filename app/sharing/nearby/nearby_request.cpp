#include "sharing/nearby/nearby_request.h"

#include <algorithm>

#include "base/text.h"
#include "base/unicode.h"
#include "sharing/common/request_values.h"

namespace tavro::app::sharing {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// request_line: method, target and version at exactly two spaces.
bool request_line(std::string_view line, NearbyRequest& request) {
  if (std::ranges::count(line, ' ') != 2) return false;
  const std::size_t first = line.find(' ');
  const std::size_t second = line.find(' ', first + 1);
  const std::string_view version = line.substr(second + 1);
  if (version != "HTTP/1.0" && version != "HTTP/1.1") return false;
  request.method = line.substr(0, first);
  request.target = line.substr(first + 1, second - first - 1);
  return true;
}

// header_line: one "name: value" line added to the request's headers; false when it breaks a rule.
bool header_line(std::string_view line, NearbyRequest& request) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view name = line.substr(0, colon);
  if (!std::ranges::all_of(name, name_char)) return false;
  if (header_value(request.headers, name)) return false;
  request.headers.emplace_back(base::ascii_lower(name), std::string(base::trim_white_space(line.substr(colon + 1))));
  return true;
}

}  // namespace

std::optional<ParsedHead> nearby_head_parse(std::string_view head) {
  if (!base::is_valid_utf8(head)) return std::nullopt;
  ParsedHead parsed;
  NearbyRequest& request = parsed.request;
  bool first = true;
  while (true) {
    const std::size_t end = head.find(kLineEnd);
    if (end == std::string_view::npos) return std::nullopt;  // no blank line: not a whole head
    const std::string_view line = head.substr(0, end);
    head.remove_prefix(end + kLineEnd.size());
    if (first) {
      if (!request_line(line, request)) return std::nullopt;
      first = false;
    } else if (line.empty()) {
      break;
    } else if (!header_line(line, request)) {
      return std::nullopt;
    }
  }
  if (header_value(request.headers, "transfer-encoding")) return std::nullopt;
  if (const std::optional<std::string_view> length = header_value(request.headers, "content-length")) {
    if (length->starts_with('+')) return std::nullopt;  // digits only here, unlike a query's numbers
    const std::optional<std::uint64_t> value = parse_unsigned(*length);
    if (!value || *value > kBodyLimit) return std::nullopt;
    parsed.body_length = static_cast<std::size_t>(*value);
  }
  if (const std::optional<std::string_view> host = header_value(request.headers, "host")) request.host_header = *host;
  return parsed;
}

}  // namespace tavro::app::sharing
