#include "llama/alive.h"

namespace tavro::llama {

void LiveModels::add() {
  std::lock_guard lock(mutex_);
  ++count_;
}

void LiveModels::remove() {
  std::lock_guard lock(mutex_);
  if (count_ == 0) return;
  if (--count_ == 0) idle_.notify_all();
}

bool LiveModels::wait_idle(base::Duration timeout, base::Clock& clock) {
  std::unique_lock lock(mutex_);
  return clock.wait_until(lock, idle_, base::deadline_after(clock.now(), timeout), [this] { return count_ == 0; });
}

LiveModels& live_models() {
  static LiveModels models;
  return models;
}

bool in_process_wait_idle(base::Duration timeout) { return live_models().wait_idle(timeout); }

}  // namespace tavro::llama
