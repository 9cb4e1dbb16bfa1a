/*
 * Keeps a count of open hushes and a quiet deadline behind one mutex; guards update them, and the
 * audio loop reads them before zeroing its blocks.
 */
#include "engine/own_sound/hush.h"

#include <algorithm>

namespace tavro::engine {

HushGuard& HushGuard::operator=(HushGuard&& other) noexcept {
  if (this != &other) {
    // The hush held so far must end before its pointer is overwritten, or its count would stay
    // raised.
    hush_end(*this);
    hush_ = std::move(other.hush_);
    clock_ = other.clock_;
  }
  return *this;
}

HushGuard::~HushGuard() { hush_end(*this); }

HushGuard hush_begin(std::shared_ptr<Hush> hush, base::Clock& clock) {
  {
    std::lock_guard lock(hush->mutex);
    ++hush->count;
  }
  return HushGuard(std::move(hush), clock);
}

void hush_end(HushGuard& guard) {
  if (!guard.hush_) return;
  const base::SteadyTime until = guard.clock_->now() + kHushTail;
  {
    std::lock_guard lock(guard.hush_->mutex);
    if (guard.hush_->count > 0) --guard.hush_->count;
    // The clock is read outside the lock, so ends can arrive out of order; the later deadline is
    // kept.
    guard.hush_->quiet_until = guard.hush_->quiet_until ? std::max(*guard.hush_->quiet_until, until) : until;
  }
  // An emptied guard makes the destructor's call return early, so the count drops once.
  guard.hush_.reset();
}

bool hush_apply(Hush& hush, std::span<std::vector<float>> blocks, base::Clock& clock) {
  const base::SteadyTime now = clock.now();
  bool hushed = false;
  {
    std::lock_guard lock(hush.mutex);
    hushed = hush.count > 0 || (hush.quiet_until && now < *hush.quiet_until);
  }
  if (hushed) {
    for (auto& block : blocks) std::fill(block.begin(), block.end(), 0.0f);
  }
  return hushed;
}

}  // namespace tavro::engine
