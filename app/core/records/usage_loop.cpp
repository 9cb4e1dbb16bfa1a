#include "core/records/usage_loop.h"

#include <utility>

#include "base/log.h"

namespace tavro::app::core {

UsageLoop::~UsageLoop() { stop(); }

void UsageLoop::start(base::Clock& clock, std::function<void()> pass) {
  std::lock_guard lock(mutex_);
  if (started_ || stopping_) return;
  started_ = true;
  auto thread = base::spawn_thread({.name = "tavro-usage"}, [this, &clock, pass = std::move(pass)] {
    base::SteadyTime next = base::deadline_after(clock.now(), kUsageFirstPassAfter);
    for (;;) {
      {
        std::unique_lock wait(mutex_);
        if (clock.wait_until(wait, wake_, next, [this] { return stopping_; })) return;
      }
      pass();
      next = base::deadline_after(clock.now(), kUsagePassEvery);
    }
  });
  if (!thread) {
    base::log_line("usage", thread.error().message);
    return;
  }
  thread_ = std::move(*thread);
}

void UsageLoop::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

}  // namespace tavro::app::core
