#include "sharing/common/share_stop.h"

namespace tavro::app::sharing {

void ShareStop::raise() {
  {
    std::lock_guard lock(mutex_);
    raised_.store(true);
  }
  wake_.notify_all();
}

void ShareStop::sleep(base::Clock& clock, base::Duration d) {
  std::unique_lock lock(mutex_);
  (void)clock.wait_until(lock, wake_, clock.now() + d, [this] { return raised_.load(); });
}

}  // namespace tavro::app::sharing
