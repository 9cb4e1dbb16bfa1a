// One language model opened in this process: opening it (from the model in memory, falling back to the model
// file), the handle that the engine's ServerHandle keeps, and stopping it.
//
//   auto started = in_process_start(config, *lookup.opener, stop);
//   if (!started) return std::unexpected(started.error());   // Stopped when `stop` ended the load
//   if (started->fallback) log_line("translate", started->fallback->display());
//   auto model = in_process_model_get(*started->handle);      // for one request
//   in_process_stop(*started->handle);                         // the engine stops: aborts what runs
//
// Requests go through "translate/in_process/in_process_request.h". Any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/clock.h"
#include "base/stop_flag.h"
#include "translate/config/engine_config.h"
#include "translate/config/engine_status.h"
#include "translate/in_process/in_process.h"
#include "translate/model.h"
#include "translate/translation_error.h"

namespace tavro::translate {

// InProcessActivity: when the models of one handle last showed life, shared by the handle and its workers.
// A worker stamps it at every callback of the model and when the model call returns; nothing else counts. A
// model that evaluates its prompt, or waits for another generation to end, makes no callbacks and so is silent:
// a decode that hangs inside the library must still be found stuck.
class InProcessActivity {
 public:
  explicit InProcessActivity(base::Clock& clock);

  // stamp: activity now.
  void stamp();
  // silent_for: how long no model of the handle has shown life.
  base::Duration silent_for() const;

 private:
  base::Clock& clock_;
  mutable std::mutex mutex_;
  base::SteadyTime last_;
};

// InProcessHandle: one opened model; the engine's ServerHandle holds it and every request borrows it. Its
// model is there from the opening until in_process_stop or the handle's end (which takes the model out
// without aborting it: a generation under way keeps its own reference and ends normally).
class InProcessHandle {
 public:
  // InProcessHandle: takes `model` (not null) and counts it among `runtime`'s live models.
  InProcessHandle(InProcessRuntime& runtime, std::shared_ptr<TranslationModel> model);
  InProcessHandle(const InProcessHandle&) = delete;
  InProcessHandle& operator=(const InProcessHandle&) = delete;
  ~InProcessHandle();

  InProcessRuntime& runtime() const { return runtime_; }
  const std::shared_ptr<InProcessActivity>& activity() const { return activity_; }

  // has_model: whether the model is still there (not stopped).
  bool has_model() const;
  // stopped_answering: whether a request declared the model stuck.
  bool stopped_answering() const { return stopped_answering_.load(); }
  // mark_stopped_answering: a request declared the model stuck; later refusals say so.
  void mark_stopped_answering() { stopped_answering_.store(true); }

 private:
  friend std::expected<std::shared_ptr<TranslationModel>, TranslationError> in_process_model_get(
      const InProcessHandle& handle);
  friend void in_process_stop(InProcessHandle& handle);

  InProcessRuntime& runtime_;
  std::shared_ptr<InProcessActivity> activity_;
  mutable std::mutex mutex_;  // guards model_
  std::shared_ptr<TranslationModel> model_;
  std::atomic<bool> stopped_answering_{false};
};

// InProcessStart: an opened model.
struct InProcessStart {
  // The name of the model in memory, when the model was opened from memory.
  std::optional<std::string> model_name;
  // Present when the model in memory failed and the model file was opened instead: the failure's display
  // text, memory_model_configured set, and the TavroModel status.
  std::optional<InProcessReason> fallback;
  std::shared_ptr<InProcessHandle> handle;
};

// in_process_start: opens the model of `config` with `opener`, inside a marker use of `runtime`. With a
// config.memory_model, first from its bytes; a failure there (other than Stopped) is kept as the fallback
// reason and the model file is opened instead ("the model in memory has no bytes" when it has none).
// Returns the handle, or Stopped when `stop` ended a load (no further attempt), or the model file's error
// (the memory failure is then dropped). An opener that gives no model fails with Server "the model could not
// be opened".
[[nodiscard]] std::expected<InProcessStart, TranslationError> in_process_start(
    const EngineConfig& config, const InProcessOpener& opener, const base::StopFlag& stop,
    InProcessRuntime& runtime = in_process_runtime());

// in_process_model_get: a reference to the handle's model for one request. Fails with Server "translation in
// this process stopped answering" after a request declared it stuck, else "translation in this process was
// stopped", once the model has been taken out.
[[nodiscard]] std::expected<std::shared_ptr<TranslationModel>, TranslationError> in_process_model_get(
    const InProcessHandle& handle);

// in_process_stop: takes the model out and aborts it (after the handle's lock is released); a generation
// under way ends with Stopped at its next check and the model goes with the last reference. Later requests
// are refused (in_process_model_get). Does nothing once stopped.
void in_process_stop(InProcessHandle& handle);

}  // namespace tavro::translate
