/*
 * Wraps shared atomic flags so that a null one reads as false and ignores writes.
 */
#include "engine/shared_values.h"

namespace tavro::engine {

SharedFlag make_flag(bool initial) { return std::make_shared<std::atomic<bool>>(initial); }

bool flag_is_set(const SharedFlag& flag) { return flag && flag->load(); }

void store_flag(const SharedFlag& flag, bool value) {
  if (!flag) return;
  flag->store(value);
  // After the store: a waiter woken earlier could see the old value and sleep on.
  flag->notify_all();
}

void raise_flag(const SharedFlag& flag) { store_flag(flag, true); }

bool deadline_or_stop(const SharedFlag& stop, base::SteadyTime deadline, const base::Clock& clock) {
  return flag_is_set(stop) || clock.now() >= deadline;
}

}  // namespace tavro::engine
