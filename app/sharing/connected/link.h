// The link of another computer's phones server, scanned from its QR code or typed, for the connected mode:
// "https://" host ":" port "/" the 32 hexadecimal characters of the server's id, and after "#" pieces joined by
// "&", among them "k=" and the server's 32-byte key in unpadded URL-safe Base64.
//
//   std::optional<ParsedLink> link = link_parse(text);   // none: answer "not-a-link"
//   ConnectedClient client = connected_thread(*link, {}, "ko", handler);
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

// ParsedLink: a link taken apart.
struct ParsedLink {
  std::string address;   // host ":" port as written (a "+" kept), to resolve
  std::string host;      // a name under the zone, or four decimal octets; the TLS server name
  std::string room_key;  // the 32 hexadecimal characters, their case kept
  bool pinned = false;   // trusted by the certificate's fingerprint (an IPv4 host), not by the public roots
  std::array<std::uint8_t, 32> pin{};  // the SHA-256 of the server certificate's DER bytes, when pinned

  friend bool operator==(const ParsedLink&, const ParsedLink&) = default;
};

// link_parse: `text`, trimmed, as a link, or none. The scheme is "https://" in lower case; the path, without its
// trailing "/", is exactly 32 hexadecimal characters; the port after the authority's last ":" is decimal
// digits (after an optional "+") up to 65535, 0 allowed; the key is the first "k=" piece of the fragment that
// decodes, present when it gave 32 bytes. An IPv4 host must be private (10/8, 172.16/12, 192.168/16) and come
// with its key; an IPv6 host never passes; a name passes, without a key, when it is one or more ASCII letters
// and digits followed by `zone` (never when `zone` is empty). `loopback` also lets a pinned 127/8 host pass: only
// the test seams' programs, which share on 127.0.0.1, ask for it.
std::optional<ParsedLink> link_parse(std::string_view text, std::string_view zone = kLinkZoneSuffix,
                                     bool loopback = false);

}  // namespace tavro::app::sharing
