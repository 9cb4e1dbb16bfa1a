#include "engine/shared_values.h"

namespace tavro::engine {

SharedFlag make_flag(bool initial) { return std::make_shared<std::atomic<bool>>(initial); }

bool flag_is_set(const SharedFlag& flag) { return flag && flag->load(); }

void store_flag(const SharedFlag& flag, bool value) {
  if (!flag) return;
  flag->store(value);
  flag->notify_all();
}

void raise_flag(const SharedFlag& flag) { store_flag(flag, true); }

}  // namespace tavro::engine
