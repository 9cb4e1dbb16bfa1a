/*
 * Hands back copies of the interfaces and route the test last set; each is set on its own under
 * the shared mutex, so a reader may see new interfaces with the old route.
 */
#include "platform/fake/fake_network.h"

#include <utility>

namespace tavro::platform {

void FakeNetwork::set_interfaces(std::vector<NetworkInterface> interfaces) {
  std::lock_guard lock(mutex_);
  interfaces_ = std::move(interfaces);
}

void FakeNetwork::set_route(std::optional<Ipv4> route) {
  std::lock_guard lock(mutex_);
  route_ = route;
}

std::vector<NetworkInterface> FakeNetwork::interfaces() {
  std::lock_guard lock(mutex_);
  return interfaces_;
}

std::optional<Ipv4> FakeNetwork::route_address() {
  std::lock_guard lock(mutex_);
  return route_;
}

}  // namespace tavro::platform
