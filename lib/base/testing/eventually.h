// For tests that wait for another thread or process to get somewhere (never for a timer rule: those use the
// manual clock): polls a condition every millisecond of real time.
//
//   EXPECT_TRUE(tavro::base::testing::eventually([&] { return worker_done(); }));
#pragma once

#include <chrono>
#include <thread>

namespace tavro::base::testing {

// eventually: whether `condition` holds within `limit` of real time.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace tavro::base::testing
