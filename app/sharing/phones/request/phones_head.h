// The head of one request to the phones server, read from the bytes the connection brought, a pure function
// (no socket, no clock) so that each rule is tested on bytes alone: the head must be UTF-8, its request line a
// method, a target and an "HTTP/1." version; the first header of a name counts, a line without ":" is
// skipped; any Transfer-Encoding is refused, and the Content-Length bounds the body.
//
//   std::optional<std::size_t> end = head_end(buffer);              // none: read on, or 431 past the limit
//   std::expected<PhonesHead, SharingReply> head = phones_head_parse(buffer.substr(0, *end));
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "sharing/common/sharing_reply.h"

namespace tavro::app::sharing {

// The size of each read, the bytes a head may reach without its end, and the most body bytes.
inline constexpr std::size_t kPhonesChunk = 2048;
inline constexpr std::size_t kPhonesHeadLimit = 4096;
inline constexpr std::size_t kPhonesBodyLimit = 32000;

inline constexpr std::string_view kLengthRequired = "411 Length Required";
inline constexpr std::string_view kContentTooLarge = "413 Content Too Large";
inline constexpr std::string_view kHeadTooLarge = "431 Request Header Fields Too Large";
inline constexpr std::string_view kLengthRequiredText = "Length required";
inline constexpr std::string_view kTooLargeText = "Too large";

struct PhonesHead {
  std::string method;           // as sent, up to the first space
  std::string target;           // as sent, never decoded
  std::string host;             // the first Host header's value, trimmed; empty without one
  std::size_t body_length = 0;  // the Content-Length, 0 without one
};

// head_end: the length of the head in `bytes` (up to and including the first CR LF CR LF), or none.
std::optional<std::size_t> head_end(std::string_view bytes);

// phones_head_parse: the head `head` (ending with CR LF CR LF), or the answer it gets: 400 for a head that is
// not UTF-8, a bad request line or a Content-Length that is not an unsigned number ("+12" is 12); 411 for
// any Transfer-Encoding, whatever the length says; 413 for a length above kPhonesBodyLimit.
std::expected<PhonesHead, SharingReply> phones_head_parse(std::string_view head);

}  // namespace tavro::app::sharing
