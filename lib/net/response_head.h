// The head of an answer another computer's server sent, read from its bytes as one connected-mode request
// reads them: a pure function, so that every rule is tested on bytes alone. The bytes are outside input.
//
//   std::optional<std::size_t> end = head_end(bytes);             // "net/request_head.h"
//   std::expected<ResponseHead, std::string> head = response_head_read(bytes.substr(0, *end - 4));
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::net {

struct ResponseHead {
  int status = 0;                               // the three digits from byte 9 of the status line
  std::optional<std::uint64_t> content_length;  // the last Content-Length header's, none without a readable one
};

// response_head_read: the answer's head `head`, its bytes before the blank line. Refused with "the head is not
// UTF-8", or with "no status" when the three characters from byte 9 are not digits. A Content-Length (its
// name in any letter case) is an unsigned number of at most 19 digits after an optional "+", spaces and tabs
// trimmed; the last one counts, an unreadable last one as none.
std::expected<ResponseHead, std::string> response_head_read(std::string_view head);

}  // namespace tavro::net
