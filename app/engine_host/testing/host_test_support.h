// Small helpers for the tests of threads that wait on a manual clock and emit "engine" payloads.
//
//   std::thread worker([&] { run(); done.store(true); });
//   drive_until_done(clock, done);                 // steps the clock while the worker waits on it
//   EXPECT_EQ(engine_payloads(emitter).size(), 2u);
#pragma once

#include <atomic>
#include <chrono>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "core/testing/fake_emitter.h"

namespace tavro::app::engine_host::testing {

// engine_payloads: the payloads emitted as "engine", in order.
inline std::vector<nlohmann::json> engine_payloads(const app::core::testing::FakeEmitter& emitter) {
  std::vector<nlohmann::json> out;
  for (const auto& sent : emitter.sent()) {
    if (sent.event == "engine") out.push_back(sent.payload);
  }
  return out;
}

// drive_until_done: until `done` is set, steps `clock` by at most `step` (ManualClock::step), however long
// the code leaves the clock alone meanwhile.
inline void drive_until_done(base::ManualClock& clock, const std::atomic<bool>& done,
                             base::Duration step = std::chrono::milliseconds(150)) {
  const auto is_done = [&] { return done.load(); };
  while (!is_done()) clock.step(step, is_done);
}

}  // namespace tavro::app::engine_host::testing
