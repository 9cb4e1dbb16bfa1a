#include "engine/services/model_hold.h"

#include <utility>

namespace tavro::engine {

RunningModelRef TranslationModelHold::current() const {
  std::lock_guard lock(mutex_);
  return engine_;
}

bool model_hold_keep(TranslationModelHold& hold, RunningModelRef engine, TranslationModels& translation,
                     const SharedFlag& stop) {
  std::lock_guard lock(hold.mutex_);
  // The drop raises the stop flag before it takes the lock: seen here, the drop has emptied the hold already
  // or will find it as it is now.
  if (flag_is_set(stop)) {
    if (engine) translation.shared_engine_release(engine);
    return false;
  }
  // The hold holds one user: a second start of the same shared engine counted another, which goes again.
  if (hold.engine_) translation.shared_engine_release(hold.engine_);
  hold.engine_ = std::move(engine);
  return true;
}

void model_hold_release(TranslationModelHold& hold, TranslationModels& translation) {
  std::lock_guard lock(hold.mutex_);
  if (RunningModelRef engine = std::exchange(hold.engine_, nullptr)) translation.shared_engine_release(engine);
}

}  // namespace tavro::engine
