// Waiting for the desktop or a program without a fixed sleep, in a test that runs no event loop of its own
// (spin_until.h runs Qt's while it waits).
//
//   ASSERT_TRUE(eventually(std::chrono::seconds(20), [&] { return work_area_top(*session) == 120; }));
#pragma once

#include <chrono>
#include <thread>

namespace tavro::testing {

// eventually: polls `ready` until it holds (true) or `timeout` passes (false): the program and the desktop
// take their time, and no test rule depends on how long.
template <class Ready>
bool eventually(std::chrono::milliseconds timeout, Ready ready) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace tavro::testing
