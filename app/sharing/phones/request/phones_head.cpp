#include "sharing/phones/request/phones_head.h"

#include <utility>
#include <vector>

#include "base/text.h"
#include "sharing/common/request_values.h"

namespace tavro::app::sharing {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHttpOne = "HTTP/1.";

std::unexpected<SharingReply> refuse(std::string_view status, std::string_view text) {
  return std::unexpected(text_reply(status, text));
}

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// request_line: method, target and version from `line`; false when it is not such a line.
bool request_line(std::string_view line, PhonesHead& head) {
  const std::size_t first = line.find(' ');
  if (first == std::string_view::npos) return false;
  const std::size_t second = line.find(' ', first + 1);
  if (second == std::string_view::npos) return false;
  std::string_view version = line.substr(second + 1);
  version = version.substr(0, version.find(' '));
  if (version.size() < 7 || !version.starts_with(kHttpOne)) return false;
  head.method = line.substr(0, first);
  head.target = line.substr(first + 1, second - first - 1);
  return true;
}

}  // namespace

std::optional<std::size_t> head_end(std::string_view bytes) {
  const std::size_t at = bytes.find("\r\n\r\n");
  if (at == std::string_view::npos) return std::nullopt;
  return at + 4;
}

std::expected<PhonesHead, SharingReply> phones_head_parse(std::string_view head) {
  if (!base::is_valid_utf8(head)) return refuse(kBadRequest, kBadRequestText);
  PhonesHead parsed;
  const std::size_t line_end = head.find(kLineEnd);
  if (!request_line(head.substr(0, line_end), parsed)) return refuse(kBadRequest, kBadRequestText);
  std::vector<std::pair<std::string, std::string>> headers;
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
    headers.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
  }
  if (header_value(headers, "transfer-encoding")) return refuse(kLengthRequired, kLengthRequiredText);
  if (const std::optional<std::string_view> length = header_value(headers, "content-length")) {
    const std::optional<std::uint64_t> number = parse_unsigned(*length);
    if (!number) return refuse(kBadRequest, kBadRequestText);
    if (*number > kPhonesBodyLimit) return refuse(kContentTooLarge, kTooLargeText);
    parsed.body_length = static_cast<std::size_t>(*number);
  }
  parsed.host = header_value(headers, "host").value_or("");
  return parsed;
}

}  // namespace tavro::app::sharing
