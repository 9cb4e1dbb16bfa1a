/*
 * Keeps two lists under one mutex, the combinations grabbed here and those marked as held
 * elsewhere, and passes presses and releases to the handler only for grabbed ones.
 */
#include "platform/fake/fake_global_keys.h"

#include <algorithm>

namespace tavro::platform {
namespace {

bool holds(const std::vector<KeyAccelerator>& list, const KeyAccelerator& accelerator) {
  return std::ranges::find(list, accelerator) != list.end();
}

}  // namespace

Result<void> FakeGlobalKeys::grab(const KeyAccelerator& accelerator) {
  std::lock_guard lock(mutex_);
  if (holds(elsewhere_, accelerator)) return fail(ErrorKind::Unavailable, std::string(kKeyBusy));
  // Grabbing a held combination again succeeds without a second entry, so one release() ends it.
  if (!holds(grabbed_, accelerator)) grabbed_.push_back(accelerator);
  return {};
}

void FakeGlobalKeys::release(const KeyAccelerator& accelerator) {
  std::lock_guard lock(mutex_);
  std::erase(grabbed_, accelerator);
}

void FakeGlobalKeys::held_elsewhere(const KeyAccelerator& accelerator) {
  std::lock_guard lock(mutex_);
  // Affects later grabs only: a combination already in `grabbed_` stays there and still reaches
  // the handler.
  elsewhere_.push_back(accelerator);
}

bool FakeGlobalKeys::press(const KeyAccelerator& accelerator) { return deliver(accelerator, false); }

bool FakeGlobalKeys::release_key(const KeyAccelerator& accelerator) { return deliver(accelerator, true); }

bool FakeGlobalKeys::deliver(const KeyAccelerator& accelerator, bool released) {
  {
    std::lock_guard lock(mutex_);
    // The lock covers just this lookup. The handler runs after it is released, so it may call
    // grab() or release(), which take the same non-recursive mutex.
    if (!holds(grabbed_, accelerator)) return false;
  }
  handler_(accelerator, released);
  return true;
}

std::vector<KeyAccelerator> FakeGlobalKeys::grabbed() const {
  std::lock_guard lock(mutex_);
  return grabbed_;
}

}  // namespace tavro::platform
