// Small helpers for the tests of threads that wait on a manual clock and emit "engine" payloads.
//
//   std::thread worker([&] { run(); done.store(true); });
//   drive_until_done(clock, done);                 // moves the clock on while the worker waits on it
//   EXPECT_EQ(engine_payloads(emitter).size(), 2u);
#pragma once

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "core/testing/fake_emitter.h"

namespace tavro::engine_host::testing {

// engine_payloads: the payloads emitted as "engine", in order.
inline std::vector<nlohmann::json> engine_payloads(const app::testing::FakeEmitter& emitter) {
  std::vector<nlohmann::json> out;
  for (const auto& sent : emitter.sent()) {
    if (sent.event == "engine") out.push_back(sent.payload);
  }
  return out;
}

// drive_until_done: until `done` is set, moves `clock` on by `step` whenever a thread waits on it.
inline void drive_until_done(base::ManualClock& clock, const std::atomic<bool>& done,
                             base::Duration step = std::chrono::milliseconds(150)) {
  while (!done.load()) {
    if (clock.waiters() > 0) clock.advance(step);
    std::this_thread::yield();
  }
}

}  // namespace tavro::engine_host::testing
