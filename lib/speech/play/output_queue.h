// OutputQueue: the mono samples waiting for the device, at the device's rate, shared by an AudioOutput and
// every device side that has played it. The device side takes samples under `mutex` for one buffer at a
// time and notifies `drained` (all waiters) whenever a fill leaves the queue empty.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

namespace tavro::speech {

struct OutputQueue {
  std::mutex mutex;
  std::deque<float> samples;
  std::condition_variable drained;
};

}  // namespace tavro::speech
