// The machine's network as the sharing servers see it: its interfaces with their IPv4 addresses, and the
// address the system would send from to reach another network.
//
//   std::unique_ptr<tavro::platform::Network> network = tavro::platform::linux_network();
//   for (const auto& entry : network->interfaces())
//     if (entry.up && entry.ipv4) offer(entry.name, ipv4_text(*entry.ipv4));
//   std::optional<Ipv4> route = network->route_address();
//
// The Linux implementation is "platform/linux/linux_network.h"; "platform/fake/fake_network.h" is the fake for
// tests.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::platform {

// Ipv4: an address as its four octets, the first one first ({192, 168, 1, 10}).
using Ipv4 = std::array<std::uint8_t, 4>;

// ipv4_text: the address in dotted decimal ("192.168.1.10").
std::string ipv4_text(const Ipv4& address);
// ipv4_parse: the address of dotted-decimal `text`: four numbers 0 to 255 of one to three digits, no sign,
// no leading zero, nothing around them; anything else is none.
std::optional<Ipv4> ipv4_parse(std::string_view text);

// NetworkInterface: one address of one interface, as the system lists it.
struct NetworkInterface {
  std::string name;          // the system's name ("wlan0"), as it gives it
  std::optional<Ipv4> ipv4;  // none for an entry of another family
  bool up = false;           // the interface is up

  friend bool operator==(const NetworkInterface&, const NetworkInterface&) = default;
};

// Network: implementations are thread-safe; every answer is a moment's view.
class Network {
 public:
  virtual ~Network() = default;

  // interfaces: every (interface, address) entry in the system's order; empty when the list cannot be read.
  virtual std::vector<NetworkInterface> interfaces() = 0;
  // route_address: the local IPv4 address the system would send from towards another network; none when no
  // route leads there, the answer is not IPv4 or it is 0.0.0.0. Sends nothing.
  virtual std::optional<Ipv4> route_address() = 0;
};

}  // namespace tavro::platform
