// Gate: the finish mark of one engine host. A host's thread opens its gate as the last thing it does; the
// host installed after it waits on that gate before it starts its own work, so two hosts never overlap.
//
//   auto gate = std::make_shared<Gate>();
//   std::thread host([gate] { work(); gate_open(*gate); });
//   gate_wait(*gate);   // returns once the host has opened it
//
// Any thread. A gate opens once and stays open.
#pragma once

#include <condition_variable>
#include <mutex>

namespace tavro::app::core {

namespace testing {
struct CoreInside;
}

class Gate {
 public:
  Gate() = default;
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;

 private:
  friend void gate_open(Gate& gate);
  friend void gate_wait(Gate& gate);
  friend struct testing::CoreInside;

  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;  // guarded by mutex_
};

// gate_open: opens the gate and wakes every waiter.
void gate_open(Gate& gate);

// gate_wait: blocks until the gate is open (at once when it is).
void gate_wait(Gate& gate);

}  // namespace tavro::app::core
