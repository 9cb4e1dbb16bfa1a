#include "platform/network.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/linux/linux_network.h"

namespace tavro::platform {
namespace {

TEST(Ipv4, ParsesOnlyPlainDottedDecimal) {
  struct Case {
    const char* text;
    std::optional<Ipv4> want;
  };
  const Case cases[] = {
      {"192.168.1.10", Ipv4{192, 168, 1, 10}},
      {"0.0.0.0", Ipv4{0, 0, 0, 0}},
      {"255.255.255.255", Ipv4{255, 255, 255, 255}},
      {"10.0.0.7", Ipv4{10, 0, 0, 7}},
      {"256.1.1.1", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1.2.3.4.5", std::nullopt},
      {"01.2.3.4", std::nullopt},
      {"1.2.3.4 ", std::nullopt},
      {" 1.2.3.4", std::nullopt},
      {"+1.2.3.4", std::nullopt},
      {"1..3.4", std::nullopt},
      {"1.2.3.", std::nullopt},
      {"1234.1.1.1", std::nullopt},
      {"::1", std::nullopt},
      {"localhost", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ipv4_parse(c.text), c.want) << c.text;
  EXPECT_EQ(ipv4_text(Ipv4{192, 168, 1, 10}), "192.168.1.10");
}

// The real interface list always holds the loopback interface, up, with 127.0.0.1.
TEST(LinuxNetwork, ListsTheLoopbackInterface) {
  const auto network = linux_network();
  const auto interfaces = network->interfaces();
  const bool loopback = std::ranges::any_of(interfaces, [](const NetworkInterface& entry) {
    return entry.up && entry.ipv4 == Ipv4{127, 0, 0, 1};
  });
  EXPECT_TRUE(loopback);
  // The route check sends nothing and answers an address or none, never 0.0.0.0.
  EXPECT_NE(network->route_address(), (Ipv4{0, 0, 0, 0}));
}

}  // namespace
}  // namespace tavro::platform
