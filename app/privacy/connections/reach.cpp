#include "privacy/connections/reach.h"

#include <optional>

namespace tavro::app::privacy {
namespace {

using boost::asio::ip::address;
using boost::asio::ip::address_v4;
using boost::asio::ip::address_v6;

// The IPv4 address `a` is, or that an IPv4-mapped IPv6 address carries; none for any other IPv6 address.
std::optional<address_v4> v4_of(const address& a) {
  if (a.is_v4()) return a.to_v4();
  if (a.to_v6().is_v4_mapped()) return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, a.to_v6());
  return std::nullopt;
}

bool in_v4_range(const address_v4& a, std::uint32_t network, int prefix) {
  const std::uint32_t mask = prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix);
  return (a.to_uint() & mask) == network;
}

}  // namespace

std::string_view reach_name(Reach reach) {
  switch (reach) {
    case Reach::Device: return "device";
    case Reach::LocalNetwork: return "local-network";
    case Reach::Internet: return "internet";
  }
  return "internet";
}

bool is_loopback_address(const address& a) {
  if (auto v4 = v4_of(a)) return in_v4_range(*v4, 0x7F000000, 8);
  return a.to_v6().is_loopback();
}

bool is_local_network_address(const address& a) {
  if (auto v4 = v4_of(a)) {
    struct Range {
      std::uint32_t network;
      int prefix;
    };
    constexpr Range kRanges[] = {
        {0x0A000000, 8},   // 10.0.0.0/8
        {0xAC100000, 12},  // 172.16.0.0/12
        {0xC0A80000, 16},  // 192.168.0.0/16
        {0xA9FE0000, 16},  // 169.254.0.0/16
        {0x64400000, 10},  // 100.64.0.0/10
    };
    for (const Range& range : kRanges) {
      if (in_v4_range(*v4, range.network, range.prefix)) return true;
    }
    return false;
  }
  const address_v6::bytes_type bytes = a.to_v6().to_bytes();
  const bool unique_local = (bytes[0] & 0xFE) == 0xFC;                    // fc00::/7
  const bool link_local = bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80;  // fe80::/10
  return unique_local || link_local;
}

}  // namespace tavro::app::privacy
