// Which address a share listens on: the machine's private interfaces and the rule that picks one address for a
// share and for the networks list (the private ranges and the filter of the clients it serves are
// "net/peer_check.h").
//
//   std::vector<NamedAddress> candidates = private_interfaces(network);
//   AddressChoice chosen = choose_address(picked, network.route_address(), candidates);
//   if (!chosen) return fail(ErrorKind::Unavailable, std::string(chosen.error()));   // "no-network", ...
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/peer_check.h"
#include "platform/network.h"

namespace tavro::app::sharing {

// NamedAddress: one interface's address, as the networks list shows it.
struct NamedAddress {
  std::string name;  // the interface's name as the system gives it
  platform::Ipv4 address;

  friend bool operator==(const NamedAddress&, const NamedAddress&) = default;
};

// private_interfaces: the system's (interface, address) entries that are IPv4, up, outside 127/8 and private,
// the first entry of each address only, in the system's order.
std::vector<NamedAddress> private_interfaces(platform::Network& network);

// The failures of choose_address, also the start's error texts.
inline constexpr std::string_view kNoNetwork = "no-network";
inline constexpr std::string_view kNotPrivate = "not-private";

using AddressChoice = std::expected<platform::Ipv4, std::string_view>;

// choose_address: `preferred` when it is one of `candidates`; else `route` when it is private (even when no
// candidate carries it); else the first candidate; else kNotPrivate when a route was given, kNoNetwork when
// none was.
AddressChoice choose_address(const std::optional<platform::Ipv4>& preferred, const std::optional<platform::Ipv4>& route,
                             const std::vector<NamedAddress>& candidates);

}  // namespace tavro::app::sharing
