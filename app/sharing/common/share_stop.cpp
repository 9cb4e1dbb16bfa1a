#include "sharing/common/share_stop.h"

#include <algorithm>

namespace tavro::app::sharing {

void ShareStop::raise() {
  {
    std::lock_guard lock(mutex_);
    raised_.store(true);
  }
  wake_.notify_all();
}

void ShareStop::wind_down(base::SteadyTime until) {
  {
    std::lock_guard lock(mutex_);
    until_ = until;
    winding_.store(true);
  }
  wake_.notify_all();
}

bool ShareStop::listening(base::Clock& clock) {
  if (raised_.load()) return false;
  std::lock_guard lock(mutex_);
  return !until_ || clock.now() < *until_;
}

void ShareStop::sleep(base::Clock& clock, base::Duration d) {
  std::unique_lock lock(mutex_);
  (void)clock.wait_until(lock, wake_, clock.now() + d, [this] { return raised(); });
}

void ShareStop::listener_sleep(base::Clock& clock, base::Duration d) {
  std::unique_lock lock(mutex_);
  const base::SteadyTime wake = until_ ? std::min(clock.now() + d, *until_) : clock.now() + d;
  (void)clock.wait_until(lock, wake_, wake, [this] { return raised_.load(); });
}

}  // namespace tavro::app::sharing
