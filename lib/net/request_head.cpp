#include "net/request_head.h"

#include <algorithm>

#include "base/text.h"
#include "base/unicode.h"
#include "net/request_values.h"

namespace tavro::net {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHttpOne = "HTTP/1.";

std::unexpected<HttpReply> refused(std::string_view status = kBadRequest, std::string_view text = kBadRequestText) {
  return std::unexpected(text_reply(status, text));
}

bool name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// space_trimmed: without spaces and tabs at either end, as the lenient reader trims names and values.
std::string_view space_trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// strict_request_line: method, target and version at exactly two spaces.
bool strict_request_line(std::string_view line, Request& request) {
  if (std::ranges::count(line, ' ') != 2) return false;
  const std::size_t first = line.find(' ');
  const std::size_t second = line.find(' ', first + 1);
  const std::string_view version = line.substr(second + 1);
  if (version != "HTTP/1.0" && version != "HTTP/1.1") return false;
  request.method = line.substr(0, first);
  request.target = line.substr(first + 1, second - first - 1);
  return true;
}

// lenient_request_line: method, target and a version of HTTP/1 at the line's first two spaces.
bool lenient_request_line(std::string_view line, Request& request) {
  const std::size_t first = line.find(' ');
  if (first == std::string_view::npos) return false;
  const std::size_t second = line.find(' ', first + 1);
  if (second == std::string_view::npos) return false;
  std::string_view version = line.substr(second + 1);
  version = version.substr(0, version.find(' '));
  if (version.size() < 7 || !version.starts_with(kHttpOne)) return false;
  request.method = line.substr(0, first);
  request.target = line.substr(first + 1, second - first - 1);
  return true;
}

// strict_header_line: one "name: value" line added to the request's headers; false when it breaks a rule.
bool strict_header_line(std::string_view line, Request& request) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view name = line.substr(0, colon);
  if (!std::ranges::all_of(name, name_char)) return false;
  if (header_value(request.headers, name)) return false;
  request.headers.emplace_back(base::ascii_lower(name), std::string(base::trim_white_space(line.substr(colon + 1))));
  return true;
}

// strict_lines: the request line and the headers of a strict head; false at the first broken rule.
bool strict_lines(std::string_view head, Request& request) {
  bool first = true;
  while (true) {
    const std::size_t end = head.find(kLineEnd);
    if (end == std::string_view::npos) return false;  // no blank line: not a whole head
    const std::string_view line = head.substr(0, end);
    head.remove_prefix(end + kLineEnd.size());
    if (first) {
      if (!strict_request_line(line, request)) return false;
      first = false;
    } else if (line.empty()) {
      return true;
    } else if (!strict_header_line(line, request)) {
      return false;
    }
  }
}

// lenient_lines: the request line and the headers of a lenient head; false for a request line it cannot read.
bool lenient_lines(std::string_view head, Request& request) {
  const std::size_t line_end = head.find(kLineEnd);
  if (!lenient_request_line(head.substr(0, line_end), request)) return false;
  // A head whose bytes stop without a line end holds no whole line there: the lines end with the last CR LF
  // (without this, the position past a missing end wrapped round to the head's second byte and read on forever).
  for (std::size_t at = line_end == std::string_view::npos ? head.size() : line_end + kLineEnd.size();
       at < head.size();) {
    const std::size_t end = head.find(kLineEnd, at);
    if (end == std::string_view::npos) break;
    const std::string_view line = head.substr(at, end - at);
    at = end + kLineEnd.size();
    if (line.empty()) break;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    request.headers.emplace_back(space_trimmed(line.substr(0, colon)), space_trimmed(line.substr(colon + 1)));
  }
  return true;
}

}  // namespace

std::optional<std::size_t> head_end(std::string_view bytes) {
  const std::size_t at = bytes.find("\r\n\r\n");
  if (at == std::string_view::npos) return std::nullopt;
  return at + 4;
}

std::expected<RequestHead, HttpReply> request_head_read(std::string_view head, const HeadRules& rules) {
  if (!base::is_valid_utf8(head)) return refused();
  RequestHead parsed;
  Request& request = parsed.request;
  if (!(rules.strict ? strict_lines(head, request) : lenient_lines(head, request))) return refused();
  if (header_value(request.headers, "transfer-encoding")) {
    return rules.strict ? refused() : refused(kLengthRequired, kLengthRequiredText);
  }
  if (const std::optional<std::string_view> length = header_value(request.headers, "content-length")) {
    // Digits alone in a strict head, unlike a query's numbers.
    if (rules.strict && length->starts_with('+')) return refused();
    const std::optional<std::uint64_t> value = parse_unsigned(*length);
    if (!value) return refused();
    if (*value > rules.body_limit) return rules.strict ? refused() : refused(kContentTooLarge, kTooLargeText);
    parsed.body_length = static_cast<std::size_t>(*value);
  }
  request.host = header_value(request.headers, "host").value_or("");
  return parsed;
}

}  // namespace tavro::net
