// OutputQueue: the mono samples waiting for the device, at the device's rate, shared by an AudioOutput and
// every device side that has played it. The device side takes samples under `mutex` for one buffer at a
// time, marks them `writing` until they are in the device's buffer, and notifies `drained` (all waiters) when
// that leaves nothing to hand over.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

namespace tavro::speech {

struct OutputQueue {
  std::mutex mutex;
  std::deque<float> samples;
  std::condition_variable drained;
  bool writing = false;  // samples taken from the queue and not yet in the device's buffer

  // handed_over: every queued sample is in the device's buffer (call under `mutex`).
  bool handed_over() const { return samples.empty() && !writing; }
};

}  // namespace tavro::speech
