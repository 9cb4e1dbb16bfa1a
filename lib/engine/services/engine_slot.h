// The session's hold on the shared translation engine: the worker's engine starter fills it, dropping the
// session empties it and releases the engine, so that a worker blocked on the engine is freed before the
// session's threads are joined.
//
//   auto slot = std::make_shared<SharedEngineSlot>();
//   engine_slot_keep(*slot, engine, translation, stop);   // the session's one user of `engine`
//   ...
//   engine_slot_release(*slot, translation);              // at the drop, under the slot's lock
#pragma once

#include <mutex>

#include "engine/services/translation_engine.h"
#include "engine/shared_values.h"

namespace tavro::engine {

class SharedEngineSlot {
 public:
  SharedEngineSlot() = default;
  SharedEngineSlot(const SharedEngineSlot&) = delete;
  SharedEngineSlot& operator=(const SharedEngineSlot&) = delete;

  // current: the engine the session holds, or null.
  RunningEngineRef current() const;

 private:
  friend bool engine_slot_keep(SharedEngineSlot&, RunningEngineRef, TranslationEngine&, const SharedFlag&);
  friend void engine_slot_release(SharedEngineSlot&, TranslationEngine&);

  mutable std::mutex mutex_;
  RunningEngineRef engine_;
};

// engine_slot_keep: makes `engine` (a reference counting one user) the session's engine and returns true,
// releasing the user the slot held before (of another engine, or of the same one started again). When `stop` has risen
// the session is being dropped: the engine is released at once instead, the slot stays as it is, and the answer is
// false. Both happen under the slot's lock, so an engine is never left unreleased by a drop that raced with its start.
bool engine_slot_keep(SharedEngineSlot& slot, RunningEngineRef engine, TranslationEngine& translation,
                      const SharedFlag& stop);

// engine_slot_release: takes the engine out of the slot and releases it, under the slot's lock; nothing when
// the slot is empty.
void engine_slot_release(SharedEngineSlot& slot, TranslationEngine& translation);

}  // namespace tavro::engine
