#include "sharing/connected/link.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "base/base64.h"
#include "base/unicode.h"

#ifndef TAVRO_LINK_ZONE_SUFFIX
#define TAVRO_LINK_ZONE_SUFFIX ""
#endif

namespace tavro::app::sharing {

const std::string_view kLinkZoneSuffix = TAVRO_LINK_ZONE_SUFFIX;

namespace {

constexpr std::string_view kScheme = "https://";

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool ascii_alnum(char c) { return ascii_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool hex_digit(char c) { return ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool port_valid(std::string_view port) {
  if (!port.empty() && port.front() == '+') port.remove_prefix(1);
  if (port.empty() || !std::all_of(port.begin(), port.end(), ascii_digit)) return false;
  std::uint32_t value = 0;
  for (char c : port) {
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 65535) return false;
  }
  return true;
}

std::optional<std::array<std::uint8_t, 32>> pin_of(std::string_view fragment) {
  for (std::size_t from = 0; from <= fragment.size();) {
    const std::size_t cut = std::min(fragment.find('&', from), fragment.size());
    const std::string_view piece = fragment.substr(from, cut - from);
    from = cut + 1;
    if (!piece.starts_with("k=")) continue;
    const auto bytes = base::base64url_decode(piece.substr(2));
    if (!bytes) continue;
    if (bytes->size() != 32) return std::nullopt;
    std::array<std::uint8_t, 32> key{};
    std::memcpy(key.data(), bytes->data(), key.size());
    return key;
  }
  return std::nullopt;
}

// Four decimal octets, as the system's reader takes them (no shorter forms, no leading signs).
std::optional<std::array<std::uint8_t, 4>> ipv4_of(const std::string& host) {
  in_addr address{};
  if (inet_pton(AF_INET, host.c_str(), &address) != 1) return std::nullopt;
  std::array<std::uint8_t, 4> octets{};
  std::memcpy(octets.data(), &address.s_addr, 4);
  return octets;
}

bool ipv6(std::string host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  in6_addr address{};
  return inet_pton(AF_INET6, host.c_str(), &address) == 1;
}

bool private_ipv4(const std::array<std::uint8_t, 4>& o) {
  return o[0] == 10 || (o[0] == 192 && o[1] == 168) || (o[0] == 172 && o[1] >= 16 && o[1] <= 31);
}

bool name_in_zone(std::string_view host, std::string_view zone) {
  if (zone.empty() || host.size() <= zone.size() || !host.ends_with(zone)) return false;
  const std::string_view label = host.substr(0, host.size() - zone.size());
  return std::all_of(label.begin(), label.end(), ascii_alnum);
}

}  // namespace

std::optional<ParsedLink> link_parse(std::string_view text, std::string_view zone, bool loopback) {
  text = base::trim_white_space(text);
  if (!text.starts_with(kScheme)) return std::nullopt;
  text.remove_prefix(kScheme.size());
  const std::size_t hash = text.find('#');
  const std::string_view location = text.substr(0, hash);
  const std::string_view fragment = hash == std::string_view::npos ? std::string_view{} : text.substr(hash + 1);

  const std::size_t slash = location.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view authority = location.substr(0, slash);
  std::string_view id = location.substr(slash + 1);
  while (id.ends_with('/')) id.remove_suffix(1);
  if (id.size() != 32 || !std::all_of(id.begin(), id.end(), hex_digit)) return std::nullopt;

  const std::size_t colon = authority.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string host(authority.substr(0, colon));
  const std::string_view port = authority.substr(colon + 1);
  if (!port_valid(port)) return std::nullopt;

  ParsedLink link{.address = std::string(authority), .host = host, .room_key = std::string(id)};
  if (const auto octets = ipv4_of(host)) {
    const auto pin = pin_of(fragment);
    if (!(private_ipv4(*octets) || (loopback && (*octets)[0] == 127)) || !pin) return std::nullopt;
    link.pinned = true;
    link.pin = *pin;
    return link;
  }
  if (ipv6(host) || !name_in_zone(host, zone)) return std::nullopt;
  return link;  // a name's link carries no pin, whatever its fragment says
}

}  // namespace tavro::app::sharing
