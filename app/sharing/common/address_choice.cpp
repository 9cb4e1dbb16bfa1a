#include "sharing/common/address_choice.h"

#include <algorithm>

namespace tavro::app::sharing {

bool is_private(const platform::Ipv4& address) {
  return address[0] == 10 || (address[0] == 172 && address[1] >= 16 && address[1] <= 31) ||
         (address[0] == 192 && address[1] == 168);
}

bool client_allowed(const boost::asio::ip::address& address) {
  if (address.is_v6()) return address.to_v6() == boost::asio::ip::address_v6::loopback();
  const auto bytes = address.to_v4().to_bytes();
  const platform::Ipv4 octets{bytes[0], bytes[1], bytes[2], bytes[3]};
  return octets[0] == 127 || is_private(octets);
}

std::vector<NamedAddress> private_interfaces(platform::Network& network) {
  std::vector<NamedAddress> out;
  for (const platform::NetworkInterface& entry : network.interfaces()) {
    if (!entry.up || !entry.ipv4 || (*entry.ipv4)[0] == 127 || !is_private(*entry.ipv4)) continue;
    const bool listed = std::ranges::any_of(out, [&](const NamedAddress& kept) { return kept.address == *entry.ipv4; });
    if (!listed) out.push_back({entry.name, *entry.ipv4});
  }
  return out;
}

AddressChoice choose_address(const std::optional<platform::Ipv4>& preferred, const std::optional<platform::Ipv4>& route,
                             const std::vector<NamedAddress>& candidates) {
  if (preferred &&
      std::ranges::any_of(candidates, [&](const NamedAddress& entry) { return entry.address == *preferred; })) {
    return *preferred;
  }
  if (route && is_private(*route)) return *route;
  if (!candidates.empty()) return candidates.front().address;
  return std::unexpected(route ? kNotPrivate : kNoNetwork);
}

}  // namespace tavro::app::sharing
