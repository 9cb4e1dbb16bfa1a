// The link of another computer's phones server, scanned from its QR code or typed, for the connected mode:
// "https://" host ":" port "/" the 32 hexadecimal characters of the server's id, and after "#" pieces joined by
// "&", among them "k=" and the server's 32-byte key in unpadded URL-safe Base64.
//
//   std::optional<ConnectedLink> link = link_parse(text);   // none: answer "not-a-link"
//   connect_to(link->address, link->id, link->key);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::app::sharing {

// kLinkZoneSuffix: the maker's local-network zone (".<zone>.<service domain>"), under which a link may name its
// host; a build setting (TAVRO_LINK_ZONE_SUFFIX), empty in this build: no name is under it.
extern const std::string_view kLinkZoneSuffix;

// ConnectedLink: a link taken apart.
struct ConnectedLink {
  std::string address;                              // host ":" port as written (a "+" kept), to connect to
  std::string host;                                 // a name under the zone, or four decimal octets
  std::string id;                                   // the 32 hexadecimal characters, their case kept
  std::optional<std::array<std::uint8_t, 32>> key;  // only for a host written as its IPv4 address

  friend bool operator==(const ConnectedLink&, const ConnectedLink&) = default;
};

// link_parse: `text`, trimmed, as a link, or none. The scheme is "https://" in lower case; the path, without its
// trailing "/", is exactly 32 hexadecimal characters; the port after the authority's last ":" is decimal
// digits (after an optional "+") up to 65535, 0 allowed; the key is the first "k=" piece of the fragment that
// decodes, present when it gave 32 bytes. An IPv4 host must be private (10/8, 172.16/12, 192.168/16) and come
// with its key; an IPv6 host never passes; a name passes, without a key, when it is one or more ASCII letters
// and digits followed by `zone` (never when `zone` is empty).
std::optional<ConnectedLink> link_parse(std::string_view text, std::string_view zone = kLinkZoneSuffix);

}  // namespace tavro::app::sharing
