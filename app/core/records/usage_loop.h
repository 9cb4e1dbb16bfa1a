// UsageLoop: the usage thread AppState holds. 90 seconds after set-up starts it, and then every hour, it runs
// a pass (the usage room's usage_pass: whether usage may be counted and sent, counting switched to that answer,
// the waiting summary sent); the usage records themselves belong to the usage feature.
//
//   usage_loop_start(app);   // set-up, once ("core/usage/usage_loop.h")
//   // the thread ends when the loop goes (AppState's end); otherwise it runs for the whole process
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "base/clock.h"
#include "base/thread.h"

namespace tavro::app::core {

inline constexpr base::Duration kUsageFirstPassAfter = std::chrono::seconds(90);
inline constexpr base::Duration kUsagePassEvery = std::chrono::seconds(3600);

class UsageLoop {
 public:
  UsageLoop() = default;
  // ~UsageLoop: stop.
  ~UsageLoop();
  UsageLoop(const UsageLoop&) = delete;
  UsageLoop& operator=(const UsageLoop&) = delete;

  // start: starts the thread "tavro-usage" on `clock`: the first `pass` kUsageFirstPassAfter from now, then
  // one kUsagePassEvery after the end of each pass. Once: a second start does nothing. A thread that cannot
  // start is reported on stderr ("usage: ...") and usage is simply not counted. `clock` must outlive the loop.
  void start(base::Clock& clock, std::function<void()> pass);

  // stop: wakes the thread and waits for it; a pass under way finishes first.
  void stop();

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool started_ = false;   // guarded by mutex_
  bool stopping_ = false;  // guarded by mutex_
  base::Thread thread_;
};

}  // namespace tavro::app::core
