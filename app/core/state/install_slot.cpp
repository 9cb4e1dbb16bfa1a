#include "core/state/install_slot.h"

#include <utility>

namespace tavro::app::core {

Error lock_poisoned_text() { return Error{ErrorKind::Internal, std::string(kLockPoisoned)}; }

Result<void> InstallSlot::take(CancelFlag cancel) {
  std::lock_guard lock(mutex_);
  if (poisoned_) return std::unexpected(lock_poisoned_text());
  if (cancel_ != nullptr) return fail(ErrorKind::Unavailable, std::string(kAlreadyInstalling));
  cancel_ = std::move(cancel);
  return {};
}

void InstallSlot::clear() {
  CancelFlag dropped;
  {
    std::lock_guard lock(mutex_);
    if (!poisoned_) std::swap(dropped, cancel_);
  }
  ended_.fetch_add(1);
}

void InstallSlot::cancel() {
  std::lock_guard lock(mutex_);
  if (!poisoned_ && cancel_ != nullptr) cancel_->store(true);
}

Result<bool> InstallSlot::held() const {
  std::lock_guard lock(mutex_);
  if (poisoned_) return std::unexpected(lock_poisoned_text());
  return cancel_ != nullptr;
}

}  // namespace tavro::app::core
