// For tests whose code runs its course on a manual clock on threads of its own: the clock moves one settled
// step at a time (ManualClock::step), so the code sees the same times on a busy machine as on an idle one.
//
//   std::thread worker([&] { run(clock); done = true; });
//   ASSERT_TRUE(tavro::base::testing::drive_until(clock, 10ms, [&] { return done.load(); }));
//   worker.join();
#pragma once

#include <chrono>
#include <functional>

#include "base/clock.h"

namespace tavro::base::testing {

// drive_until: steps `clock` by at most `most` at a time until `done` holds; false when the code stopped
// waiting on the clock (nothing blocked on it for `limit` of real time) before that.
inline bool drive_until(ManualClock& clock, Duration most, const std::function<bool()>& done,
                        std::chrono::milliseconds limit = ManualClock::kSettleLimit) {
  while (clock.step(most, done, limit)) {
  }
  return done();
}

}  // namespace tavro::base::testing
