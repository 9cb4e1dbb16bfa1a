// The library-wide records of in-process translation: the slot that holds the model's opener, the status that
// forbids translation in this process for the rest of the run, the workers that requests gave up on, the
// marker file "in-app-translation.running" and the count of open models.
//
// The translation engine never names the in-process model's library: at start-up the program installs a
// function that opens the model, and the engine calls it when a configuration runs in this process. The
// marker file exists while the process is inside the model, so that the next start can tell that the process
// ended there.
//
//   // start-up (the llama library's install_in_process_runner installs the opener):
//   tavro::translate::in_process_marker_start(folders.data / "in-app-translation.running");
//   tavro::translate::in_process_opener_install(&tavro::llama::in_process_open);
//   // the engine, later:
//   OpenerLookup lookup = tavro::translate::in_process_runtime().opener_get(config.in_process_only);
//   InProcessDecision where = in_process_decision(config, lookup.state());
//
// The process has one InProcessRuntime (in_process_runtime()), which the free functions use; tests make their
// own. Every member function takes only its own record's lock, for a few reads or writes; any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "base/clock.h"
#include "base/job_threads.h"
#include "base/stop_flag.h"
#include "translate/config/engine_config.h"
#include "translate/config/engine_status.h"
#include "translate/in_process/in_process_decision.h"
#include "translate/model.h"
#include "translate/translation_error.h"

namespace tavro::translate {

// Opened: an opened in-process model, or why it could not be opened (Stopped when the load abort byte
// stopped it, Server otherwise).
using Opened = std::expected<std::unique_ptr<TranslationModel>, TranslationError>;

// InProcessOpener: opens the in-process model of `config`. `memory`, when given, holds a GGUF model or a LoRA
// adapter for the configured model; it must stay valid and unchanged during the call. The caller may set
// `load_abort` to non-zero from another thread to stop the load.
using InProcessOpener = std::function<Opened(
    const EngineConfig& config, std::optional<std::span<const std::uint8_t>> memory, const base::StopFlag& load_abort)>;

// OpenerLookup: what opener_get found: the installed opener (none when nothing is installed), or
// the status recorded against translation in this process (then there is no opener).
struct OpenerLookup {
  std::optional<InProcessOpener> opener;
  std::optional<EngineStatus> recorded;

  // state: the lookup as in_process_decision reads it.
  OpenerState state() const { return {.installed = opener.has_value(), .recorded = recorded}; }
};

// How long a worker abandoned by a request may still run before the model counts as not answering.
inline constexpr std::chrono::seconds kAbandonedWorkerLimit{3};

class InProcessRuntime {
 public:
  // InProcessRuntime: empty records; `clock` (which must outlive the runtime) times the requests of the
  // models opened with it, their workers' activity and the abandoned workers.
  explicit InProcessRuntime(base::Clock& clock = base::system_clock());
  InProcessRuntime(const InProcessRuntime&) = delete;
  InProcessRuntime& operator=(const InProcessRuntime&) = delete;

  base::Clock& clock() const { return clock_; }

  // opener_install: stores `opener` unless an opener is stored (the first value stays). An empty function is
  // ignored.
  void opener_install(InProcessOpener opener);
  // opener: the installed opener, or nullopt while none is installed; the status is not looked at.
  std::optional<InProcessOpener> opener() const;

  // opener_get: with `forced` false, first records StoppedAnswering when a worker that a request abandoned
  // still runs kAbandonedWorkerLimit after (finished entries are dropped), then
  // answers the recorded status when there is one. Otherwise (and always with `forced`, which ignores the
  // status) the installed opener, or none.
  OpenerLookup opener_get(bool forced);

  // status_set: records `status` unless a status is recorded; a recorded status stays for the whole run.
  void status_set(EngineStatus status);
  // status: the recorded status, nullopt while none is.
  std::optional<EngineStatus> status() const;

  // worker_abandoned: a request gave up waiting for the worker whose finished flag is `finished`, also when the
  // engine stopped the model on purpose: a worker that has not noticed the abort within kAbandonedWorkerLimit
  // is stuck inside the library, whichever way its model went.
  void worker_abandoned(std::shared_ptr<const std::atomic<bool>> finished);
  // abandoned_workers: the listed workers that have not finished, dropping the finished ones.
  std::size_t abandoned_workers();

  // marker_path_set: where the marker file goes; the first path stays. While no path is set no file is
  // written or deleted.
  void marker_path_set(std::filesystem::path path);
  // marker_start: the start-up's marker step: when a file is at `path` (the previous run ended inside the
  // model), records CrashedLastTime and deletes it; then marker_path_set(path). Returns whether a file was
  // found. A file that cannot be deleted is left; the next run reports it again.
  bool marker_start(const std::filesystem::path& path);
  // marker_enter: one more use of the model under way. Creates the marker file (empty) unless a use is under
  // way and the file is there; a failure to write it is ignored.
  void marker_enter();
  // marker_leave: one use fewer (never below 0); the last one deletes the marker file (failures ignored).
  void marker_leave();
  // marker_uses: the uses under way.
  std::uint64_t marker_uses() const;

  // live_models: the models opened and not yet stopped or released. While it is above 0, translation runs in
  // this process.
  std::int64_t live_models() const { return live_models_.load(); }
  // model_opened / model_closed: kept by InProcessHandle.
  void model_opened() { live_models_.fetch_add(1); }
  void model_closed() { live_models_.fetch_sub(1); }

  // workers: the requests' worker threads, each with its request's cancel flag; a request that gave up on its
  // worker leaves it here.
  base::JobThreads& workers() { return workers_; }
  // workers_close_within: at the end of the process: raises every worker's cancel flag, waits up to `limit` on this
  // runtime's clock for them and joins them; later requests start no worker. Answers how many still ran and were let
  // go (a model stuck inside its library).
  std::size_t workers_close_within(base::Duration limit) { return workers_.close_within(limit, clock_); }

 private:
  struct AbandonedWorker {
    base::SteadyTime abandoned_at;
    std::shared_ptr<const std::atomic<bool>> finished;
  };

  void prune_locked();  // requires abandoned_mutex_

  base::Clock& clock_;

  mutable std::mutex opener_mutex_;
  std::optional<InProcessOpener> opener_;

  mutable std::mutex status_mutex_;
  std::optional<EngineStatus> status_;

  mutable std::mutex abandoned_mutex_;
  std::vector<AbandonedWorker> abandoned_;

  mutable std::mutex marker_mutex_;
  std::optional<std::filesystem::path> marker_path_;
  std::uint64_t marker_uses_ = 0;

  std::atomic<std::int64_t> live_models_{0};

  base::JobThreads workers_;  // last: its threads are joined before the records above go
};

// InProcessMarkerUse: one use of the model for the marker file, from its making to its end (marker_enter,
// then marker_leave on every way out).
class InProcessMarkerUse {
 public:
  explicit InProcessMarkerUse(InProcessRuntime& runtime) : runtime_(runtime) { runtime_.marker_enter(); }
  InProcessMarkerUse(const InProcessMarkerUse&) = delete;
  InProcessMarkerUse& operator=(const InProcessMarkerUse&) = delete;
  ~InProcessMarkerUse() { runtime_.marker_leave(); }

 private:
  InProcessRuntime& runtime_;
};

// in_process_runtime: the process's records; created empty on first use, never destroyed.
InProcessRuntime& in_process_runtime();

// The steps of the program's start-up and exit on the process's records (each forwards to
// in_process_runtime(); the engine is handed the runtime and asks it directly):

// in_process_opener_install: opener_install.
void in_process_opener_install(InProcessOpener opener);
// in_process_marker_start: marker_start.
bool in_process_marker_start(const std::filesystem::path& path);
// in_process_workers_close_within: workers_close_within(limit).
std::size_t in_process_workers_close_within(base::Duration limit);

}  // namespace tavro::translate
