// The session's hold on the shared translation model (the running server or in-process worker): the worker's
// engine starter fills it, dropping the session empties it and releases the model, so that a worker blocked on
// the model is freed before the session's threads are joined.
//
//   auto hold = std::make_shared<TranslationModelHold>();
//   model_hold_keep(*hold, engine, translation, stop);   // the session's one user of `engine`
//   ...
//   model_hold_release(*hold, translation);              // at the drop, under the hold's lock
#pragma once

#include <mutex>

#include "engine/services/translation_models.h"
#include "engine/shared_values.h"

namespace tavro::engine {

class TranslationModelHold {
 public:
  TranslationModelHold() = default;
  TranslationModelHold(const TranslationModelHold&) = delete;
  TranslationModelHold& operator=(const TranslationModelHold&) = delete;

  // current: the engine the session holds, or null.
  RunningModelRef current() const;

 private:
  friend bool model_hold_keep(TranslationModelHold&, RunningModelRef, TranslationModels&, const SharedFlag&);
  friend void model_hold_release(TranslationModelHold&, TranslationModels&);

  mutable std::mutex mutex_;
  RunningModelRef engine_;
};

// model_hold_keep: makes `engine` (a reference counting one user) the session's engine and returns true,
// releasing the user the hold held before (of another engine, or of the same one started again). When `stop` has risen
// the session is being dropped: the engine is released at once instead, the hold stays as it is, and the answer is
// false. Both happen under the hold's lock, so an engine is never left unreleased by a drop that raced with its start.
bool model_hold_keep(TranslationModelHold& hold, RunningModelRef engine, TranslationModels& translation,
                     const SharedFlag& stop);

// model_hold_release: takes the engine out of the hold and releases it, under the hold's lock; nothing when
// the hold is empty.
void model_hold_release(TranslationModelHold& hold, TranslationModels& translation);

}  // namespace tavro::engine
