// HoldGate: holds a thread inside a load or a preparation until the test opens it, so a test can act while the
// work is known to be under way.
//
//   HoldGate gate;
//   load = [&] { gate.enter_and_wait(); return loaded(); };   // on the worker's thread
//   gate.await_entered();   // the work has begun
//   stop();                 // whatever the test checks meanwhile
//   gate.release();
#pragma once

#include <condition_variable>
#include <mutex>

namespace tavro::engine::testing {

struct HoldGate {
  std::mutex mutex;
  std::condition_variable cv;
  bool entered = false;
  bool open = false;

  void enter_and_wait() {
    std::unique_lock lock(mutex);
    entered = true;
    cv.notify_all();
    cv.wait(lock, [this] { return open; });
  }
  void await_entered() {
    std::unique_lock lock(mutex);
    cv.wait(lock, [this] { return entered; });
  }
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    cv.notify_all();
  }
};

}  // namespace tavro::engine::testing
