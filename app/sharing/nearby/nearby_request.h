// NearbyRequest: one request to the nearby share, and the parser of its head, a pure function over the bytes
// the connection read (no socket, no clock), so that every rule of the strict subset of HTTP/1.x the share
// speaks is tested on bytes alone.
//
//   std::optional<ParsedHead> head = nearby_head_parse(bytes);   // bytes end with CR LF CR LF
//   if (!head) return;                                          // closed without a reply
//   read head->body_length more bytes into head->request.body
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/asio/ip/tcp.hpp>

namespace tavro::app::sharing {

// The most bytes of a head, its blank line included, and of a declared body.
inline constexpr std::size_t kHeadLimit = 4096;
inline constexpr std::size_t kBodyLimit = 1024;

struct NearbyRequest {
  std::string method;       // as sent: case-sensitive, any bytes but a space, may be empty
  std::string target;       // as sent, never decoded; may be empty
  std::string host_header;  // the "host" header's value, empty without one
  // Lower-cased names, each once, in the order sent; values trimmed of White_Space at both ends.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // exactly the declared length
  boost::asio::ip::tcp::endpoint peer;
};

// ParsedHead: the request without its body and peer, and the body length its head declares (0 to kBodyLimit).
struct ParsedHead {
  NearbyRequest request;
  std::size_t body_length = 0;
};

// nearby_head_parse: the request of `head`, the bytes up to and including the first CR LF CR LF; none (the
// connection is then closed unanswered) for a head that is not UTF-8; a request line that is not method,
// target and "HTTP/1.0" or "HTTP/1.1" at exactly two spaces; a header line without a colon or whose name is
// empty or holds anything but ASCII letters, digits and "-"; a name given twice (in any letter case); a
// "transfer-encoding" header; a "content-length" that is not all digits, overflows or exceeds kBodyLimit.
std::optional<ParsedHead> nearby_head_parse(std::string_view head);

}  // namespace tavro::app::sharing
