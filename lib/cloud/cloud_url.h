// The addresses of cloud services: "scheme://host[:port][/path][?query]", read strictly so that a bad address
// fails with a clear text before any traffic. Tokens ride in some addresses, so no text here ever repeats the
// address or a part of it.
//
//   auto url = tavro::cloud::cloud_url_parse("wss://stt.example.com/transcribe?x=1");
//   if (!url) return fail(..., "stream: " + url.error().message);   // e.g. "the address has no host"
//   std::uint16_t port = tavro::cloud::cloud_url_port(*url);          // 443
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tavro::cloud {

struct CloudUrl {
  std::string scheme;                 // lower-cased: "wss", "ws", "https", ...
  std::string host;                   // as written; an IPv6 literal without its brackets
  bool host_is_ipv6 = false;          // the host was written in brackets
  std::optional<std::uint16_t> port;  // the explicit port, when the address has one
  std::string target;                 // the path and the query, "/" when the address has neither
};

// cloud_url_parse: the parts of `text`. Fails with InvalidInput and one of:
//   "the address holds a character that is not allowed"   a control byte, a blank, a byte above 126, or a
//                                                         character no address may hold
//   "the address has no scheme"                           no "scheme://" at its start
//   "the address holds user information"                  a "name@" before the host (credentials in clear)
//   "the address has no host"
//   "the address's host is not valid"
//   "the address's port is not valid"                     not a number from 1 to 65535
//   "the address has a fragment"                          a "#" part, which no request carries
[[nodiscard]] Result<CloudUrl> cloud_url_parse(std::string_view text);

// cloud_url_port: the explicit port; without one, 80 when the scheme is "ws" and 443 otherwise.
std::uint16_t cloud_url_port(const CloudUrl& url);

// cloud_url_host_header: the Host header's value for `url`: the host (in brackets for IPv6), with ":port"
// only when the address names a port.
std::string cloud_url_host_header(const CloudUrl& url);

}  // namespace tavro::cloud
