// The system's host-name resolver.
//
//   for (const std::string& address : tavro::platform::host_addresses("pc1.lan.example")) ...
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavro::platform {

// host_addresses: the addresses `name` resolves to, IPv4 in dotted decimal and IPv6 in its usual text, in the
// resolver's order without repeats; none when it does not resolve. Blocks for as long as the resolver does.
std::vector<std::string> host_addresses(std::string_view name);

}  // namespace tavro::platform
