#include "net/peer_check.h"

namespace tavro::net {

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

}  // namespace tavro::net
