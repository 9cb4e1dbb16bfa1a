// A network for tests: it answers what the test set. See "platform/network.h".
//
//   tavro::platform::FakeNetwork network;
//   network.set_interfaces({{"wlan0", tavro::platform::Ipv4{192, 168, 1, 10}, true}});
//   network.set_route(tavro::platform::Ipv4{192, 168, 1, 10});
#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "platform/network.h"

namespace tavro::platform {

// FakeNetwork: thread-safe; no interfaces and no route until set.
class FakeNetwork final : public Network {
 public:
  void set_interfaces(std::vector<NetworkInterface> interfaces);
  void set_route(std::optional<Ipv4> route);

  std::vector<NetworkInterface> interfaces() override;
  std::optional<Ipv4> route_address() override;

 private:
  mutable std::mutex mutex_;
  std::vector<NetworkInterface> interfaces_;
  std::optional<Ipv4> route_;
};

}  // namespace tavro::platform
