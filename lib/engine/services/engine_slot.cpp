#include "engine/services/engine_slot.h"

#include <utility>

namespace tavro::engine {

RunningEngineRef SharedEngineSlot::current() const {
  std::lock_guard lock(mutex_);
  return engine_;
}

bool engine_slot_keep(SharedEngineSlot& slot, RunningEngineRef engine, TranslationEngine& translation,
                      const SharedFlag& stop) {
  std::lock_guard lock(slot.mutex_);
  // The drop raises the stop flag before it takes the lock: seen here, the drop has emptied the slot already
  // or will find it as it is now.
  if (flag_is_set(stop)) {
    if (engine) translation.shared_engine_release(engine);
    return false;
  }
  // The slot holds one user: a second start of the same shared engine counted another, which goes again.
  if (slot.engine_) translation.shared_engine_release(slot.engine_);
  slot.engine_ = std::move(engine);
  return true;
}

void engine_slot_release(SharedEngineSlot& slot, TranslationEngine& translation) {
  std::lock_guard lock(slot.mutex_);
  if (RunningEngineRef engine = std::exchange(slot.engine_, nullptr)) translation.shared_engine_release(engine);
}

}  // namespace tavro::engine
