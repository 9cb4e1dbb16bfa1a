// HeldHost: a host for tests that holds the engine slot alive: its body waits until the host is told to
// stop. The slot counts it alive from its install; it is stopped and joined when the HeldHost goes.
//
//   HeldHost host(app.state().engine);
//   EXPECT_TRUE(app.state().engine.engine_alive());
#pragma once

#include <optional>

#include "core/state/engine_slot.h"

namespace tavro::app::core::testing {

// held_host_body: waits until the host's stop flag rises.
inline HostBody held_host_body() {
  return [](HostStart start) { start.flags.stop->wait(false); };
}

class HeldHost {
 public:
  explicit HeldHost(EngineSlot& slot) : slot_(slot) {
    (void)slot_.host_install([] { return std::optional<HostBody>(held_host_body()); });
  }
  ~HeldHost() { slot_.engine_stop(); }
  HeldHost(const HeldHost&) = delete;
  HeldHost& operator=(const HeldHost&) = delete;

 private:
  EngineSlot& slot_;
};

}  // namespace tavro::app::core::testing
