#include "net/response_head.h"

#include <algorithm>

#include "base/text.h"

namespace tavro::net {
namespace {

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view blanks_trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A length of more than 19 digits cannot be met by a 4 MiB read; it reads as too long rather than wrapping.
std::optional<std::uint64_t> length_of(std::string_view value) {
  value = blanks_trimmed(value);
  if (value.starts_with('+')) value.remove_prefix(1);
  if (value.empty() || value.size() > 19) return std::nullopt;
  std::uint64_t length = 0;
  for (char c : value) {
    if (!ascii_digit(c)) return std::nullopt;
    length = length * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return length;
}

}  // namespace

std::expected<ResponseHead, std::string> response_head_read(std::string_view head) {
  if (!base::is_valid_utf8(head)) return std::unexpected("the head is not UTF-8");
  ResponseHead read;
  for (std::size_t from = 0; from <= head.size();) {
    const std::size_t end = std::min(head.find("\r\n", from), head.size());
    const std::string_view line = head.substr(from, end - from);
    from = end + 2;
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && base::iequals_ascii(line.substr(0, colon), "content-length")) {
      read.content_length = length_of(line.substr(colon + 1));
    }
  }
  if (head.size() < 12 || !ascii_digit(head[9]) || !ascii_digit(head[10]) || !ascii_digit(head[11])) {
    return std::unexpected("no status");
  }
  read.status = (head[9] - '0') * 100 + (head[10] - '0') * 10 + (head[11] - '0');
  return read;
}

}  // namespace tavro::net
