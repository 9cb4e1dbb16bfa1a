/*
 * Opens a model through the given opener, wraps it in a shared handle and lets requests borrow it
 * until it is stopped. The handle's mutex guards only the model pointer; whoever moves the pointer
 * out, in_process_stop or the destructor, also lowers the runtime's live count, so each handle is
 * counted down once. A handle keeps a reference to its runtime, which therefore has to outlive it.
 */
#include "translate/in_process/in_process_handle.h"

#include <utility>

#include "base/stop_flag.h"

namespace tavro::translate {

namespace {

// An opener that hands back no model failed all the same.
[[nodiscard]] Opened checked(Opened opened) {
  // After this check a success means a model that is not null, as the InProcessHandle constructor
  // requires.
  if (opened && *opened == nullptr) return std::unexpected(TranslationError::server("the model could not be opened"));
  return opened;
}

std::shared_ptr<InProcessHandle> handle_new(InProcessRuntime& runtime, std::unique_ptr<TranslationModel> model) {
  return std::make_shared<InProcessHandle>(runtime, std::shared_ptr<TranslationModel>(std::move(model)));
}

}  // namespace

InProcessActivity::InProcessActivity(base::Clock& clock) : clock_(clock), last_(clock.now()) {}

void InProcessActivity::stamp() {
  const base::SteadyTime now = clock_.now();
  std::lock_guard lock(mutex_);
  last_ = now;
}

base::Duration InProcessActivity::silent_for() const {
  const base::SteadyTime now = clock_.now();
  std::lock_guard lock(mutex_);
  // The clock is read before the lock, so another thread may stamp in between: with now at 5.0 s
  // and last_ at 5.1 s the answer is 0, not a negative time.
  if (now <= last_) return base::Duration(0);
  return now - last_;
}

InProcessHandle::InProcessHandle(InProcessRuntime& runtime, std::shared_ptr<TranslationModel> model)
    : runtime_(runtime), activity_(std::make_shared<InProcessActivity>(runtime.clock())), model_(std::move(model)) {
  runtime_.model_opened();
}

InProcessHandle::~InProcessHandle() {
  // No abort: whoever still holds the model (a generation under way) finishes with it.
  std::shared_ptr<TranslationModel> model;
  {
    std::lock_guard lock(mutex_);
    model = std::move(model_);
  }
  // Null when in_process_stop already took the model and counted it down.
  if (model) runtime_.model_closed();
}

bool InProcessHandle::has_model() const {
  std::lock_guard lock(mutex_);
  return model_ != nullptr;
}

std::expected<std::shared_ptr<TranslationModel>, TranslationError> in_process_model_get(const InProcessHandle& handle) {
  {
    std::lock_guard lock(handle.mutex_);
    if (handle.model_) return handle.model_;
  }
  // Reached only once the model is gone. A marked handle still gives out its model until
  // in_process_stop takes it; the mark merely picks the error text.
  if (handle.stopped_answering()) {
    return std::unexpected(TranslationError::server("translation in this process stopped answering"));
  }
  return std::unexpected(TranslationError::server("translation in this process was stopped"));
}

void in_process_stop(InProcessHandle& handle) {
  std::shared_ptr<TranslationModel> model;
  {
    std::lock_guard lock(handle.mutex_);
    // Moving the pointer out under the lock lets just one of several concurrent stops go on to the
    // count and the abort.
    model = std::move(handle.model_);
  }
  if (!model) return;
  handle.runtime_.model_closed();
  // The local reference keeps the model alive through this call, even if the last request drops
  // its own meanwhile.
  model->abort();
}

std::expected<InProcessStart, TranslationError> in_process_start(const EngineConfig& config,
                                                                 const InProcessOpener& opener,
                                                                 const base::StopFlag& stop,
                                                                 InProcessRuntime& runtime) {
  // Spans both attempts, so a crash in either load leaves the marker, and every return ends the
  // use.
  const InProcessMarkerUse use(runtime);
  std::optional<std::string> memory_failure;
  if (config.memory_model) {
    const MemoryModel& memory = *config.memory_model;
    if (memory.bytes) {
      // The span views the bytes held by config without copying them, so they must stay unchanged
      // until the opener returns.
      Opened opened = checked(opener(config, std::span<const std::uint8_t>(*memory.bytes), stop));
      if (opened) return InProcessStart{memory.name, std::nullopt, handle_new(runtime, std::move(*opened))};
      // Leaves at once, since falling through would start loading the model file after the caller
      // asked to stop.
      if (opened.error().is_stopped()) return std::unexpected(opened.error());
      memory_failure = opened.error().display();
    } else {
      memory_failure = TranslationError::server("the model in memory has no bytes").display();
    }
  }
  Opened opened = checked(opener(config, std::nullopt, stop));
  if (!opened) return std::unexpected(opened.error());
  std::optional<InProcessReason> fallback;
  // Built only after the file has opened. If memory fails and the file succeeds, the caller gets a
  // handle, no model_name and this reason.
  if (memory_failure) fallback = InProcessReason{*memory_failure, true, EngineStatus::TavroModel};
  return InProcessStart{std::nullopt, std::move(fallback), handle_new(runtime, std::move(*opened))};
}

}  // namespace tavro::translate
