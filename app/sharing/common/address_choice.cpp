#include "sharing/common/address_choice.h"

#include <algorithm>

namespace tavro::app::sharing {

std::vector<NamedAddress> private_interfaces(platform::Network& network) {
  std::vector<NamedAddress> out;
  for (const platform::NetworkInterface& entry : network.interfaces()) {
    if (!entry.up || !entry.ipv4 || (*entry.ipv4)[0] == 127 || !net::is_private(*entry.ipv4)) continue;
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
  if (route && net::is_private(*route)) return *route;
  if (!candidates.empty()) return candidates.front().address;
  return std::unexpected(route ? kNotPrivate : kNoNetwork);
}

}  // namespace tavro::app::sharing
