// ShareStop: the stop flag of a sharing server's own threads (its listener, the phones' watch loop); raising it
// also ends their sleeps between two polls at once.
//
//   while (!stop->raised()) { ...; stop->sleep(clock, kAcceptPoll); }
//   stop->raise();   // the server's stop, before it joins them
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "base/clock.h"

namespace tavro::app::sharing {

class ShareStop {
 public:
  void raise();
  bool raised() const { return raised_.load(); }
  // sleep: waits `d` on `clock`, or until the flag is raised.
  void sleep(base::Clock& clock, base::Duration d);

 private:
  std::atomic<bool> raised_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
};

}  // namespace tavro::app::sharing
