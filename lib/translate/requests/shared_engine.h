// The shared translation engines: one per model configuration, started once however many users ask at the
// same time, restarted when a user finds it broken, and stopped when the last live session lets go.
//
// Every user of a configuration holds an EngineHandle to the configuration's SharedEngine. The engine owns
// the running model (a ServerHandle: the llama.cpp server child, or the model in this process, chosen by
// server_start) and the RequestQueue that all its requests go through ("translate/requests/model_chat.h"). Each model
// that an engine starts gets the next generation number, so that two users who find the same model broken
// replace it only once.
//
//   base::StopFlag stop{false};
//   auto engine = shared_engine_get(config, UserKind::Session, stop);
//   if (!engine) return std::unexpected(engine.error());
//   auto answer = chat(*engine, messages, 300);
//   if (!answer && !engine_state(*engine)) {                        // the model is gone: a fresh one, once for
//     if (auto fresh = shared_engine_restart(*engine, stop)) engine = std::move(*fresh);   // all its users
//   }
//   ...
//   shared_engine_release(engine->engine());                        // the session ends
//
// Any thread. No lock of this file is held while a model starts, stops or answers.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/stop_flag.h"
#include "translate/config/engine_config.h"
#include "translate/config/server_backend.h"
#include "translate/in_process/in_process.h"
#include "translate/requests/request_queue.h"
#include "translate/server/server_handle.h"
#include "translate/translation_error.h"

namespace tavro::translate {

// ModelStarter: starts the model of a configuration; `stop` set ends the start with Stopped. server_start in
// the program; tests give their own.
using ModelStarter = std::function<std::expected<std::shared_ptr<ServerHandle>, TranslationError>(
    const EngineConfig& config, const base::StopFlag& stop)>;

// How often a caller waiting for another caller's start looks at its stop flag.
inline constexpr std::chrono::milliseconds kStartWaitPoll{100};

// SharedEngine: one engine, shared by the engine list (weakly), its handles and the calls under way.
class SharedEngine {
 public:
  SharedEngine(EngineConfig config, ModelStarter starter, base::Clock& clock);
  SharedEngine(const SharedEngine&) = delete;
  SharedEngine& operator=(const SharedEngine&) = delete;

  const EngineConfig& config() const { return config_; }
  RequestQueue& queue() { return queue_; }
  base::Clock& clock() const { return clock_; }
  // live_handles: the EngineHandles of this engine that exist now.
  std::uint64_t live_handles() const { return handles_.load(); }
  // current: the running model and its generation; nullopt while there is none (also while one starts).
  std::optional<std::pair<std::shared_ptr<ServerHandle>, std::uint64_t>> current() const;

 private:
  friend class EngineHandle;
  friend std::expected<std::pair<std::shared_ptr<ServerHandle>, std::uint64_t>, TranslationError> engine_start(
      SharedEngine& engine, bool restart, std::uint64_t expected, const base::StopFlag& stop);
  friend void shared_engine_release(const std::weak_ptr<SharedEngine>& engine);
  friend bool engine_loaded(const SharedEngine& engine);

  const EngineConfig config_;
  const ModelStarter starter_;
  base::Clock& clock_;

  mutable std::mutex backend_mutex_;  // guards what follows, up to the queue
  std::condition_variable start_ended_;
  std::shared_ptr<ServerHandle> server_;
  std::uint64_t generation_ = 0;       // the current server_'s
  std::uint64_t next_generation_ = 0;  // the last one given; the first model gets 1
  bool starting_ = false;

  RequestQueue queue_;
  std::atomic<std::uint64_t> handles_{0};
};

// EngineHandle: what a user of an engine holds: the engine, the model it was given and that model's
// generation, and the user's kind in the queue. Copies are more handles (the engine counts them all).
class EngineHandle {
 public:
  EngineHandle(std::shared_ptr<SharedEngine> engine, std::shared_ptr<ServerHandle> server, std::uint64_t generation,
               UserKind user_kind);
  EngineHandle(const EngineHandle& other);
  EngineHandle& operator=(const EngineHandle& other);
  EngineHandle(EngineHandle&& other) noexcept;
  EngineHandle& operator=(EngineHandle&& other) noexcept;
  ~EngineHandle();

  // engine: the shared engine; null only for a moved-from handle.
  const std::shared_ptr<SharedEngine>& engine() const { return engine_; }
  const std::shared_ptr<ServerHandle>& server() const { return server_; }
  std::uint64_t generation() const { return generation_; }
  UserKind user_kind() const { return user_kind_; }

 private:
  void drop();

  std::shared_ptr<SharedEngine> engine_;
  std::shared_ptr<ServerHandle> server_;
  std::uint64_t generation_ = 0;
  UserKind user_kind_ = UserKind::Session;
};

// TranslationModelList: the shared engines in order of creation, held weakly: an engine lives while a handle or a call
// under way refers to it. The program has one (translation_model_list()); tests make their own.
class TranslationModelList {
 public:
  // TranslationModelList: an empty list whose engines start their models with `starter` (empty: server_start) and time
  // their waits on `clock`, which must outlive them.
  explicit TranslationModelList(ModelStarter starter = {}, base::Clock& clock = base::system_clock());
  TranslationModelList(const TranslationModelList&) = delete;
  TranslationModelList& operator=(const TranslationModelList&) = delete;

 private:
  friend std::expected<EngineHandle, TranslationError> shared_engine_get(const EngineConfig&, UserKind,
                                                                         const base::StopFlag&, TranslationModelList&);
  friend std::expected<EngineHandle, TranslationError> shared_engine_create(const EngineConfig&, const base::StopFlag&,
                                                                            TranslationModelList&);
  friend bool shared_engine_loaded(const EngineConfig&, TranslationModelList&);

  std::shared_ptr<SharedEngine> engine_new(const EngineConfig& config) const;

  std::mutex mutex_;
  std::vector<std::weak_ptr<SharedEngine>> engines_;
  ModelStarter starter_;
  base::Clock& clock_;
};

// translation_model_list: the program's list (starting models with server_start); never destroyed.
TranslationModelList& translation_model_list();

// shared_engine_get: the handle of the listed engine whose configuration equals `config` (engine_config_eq;
// a new engine is listed when none does), its model started when it has none. A caller that finds another
// one starting the model waits for it, looking at `stop` every kStartWaitPoll. Fails with Stopped when `stop`
// is set (before or while waiting), or with the start's error (the engine then has no model, and the next
// caller starts it again).
[[nodiscard]] std::expected<EngineHandle, TranslationError> shared_engine_get(
    const EngineConfig& config, UserKind user_kind, const base::StopFlag& stop,
    TranslationModelList& list = translation_model_list());

// shared_engine_create: as shared_engine_get, but a private engine of its own that is not listed (made as
// `list` makes its engines); user kind Session.
[[nodiscard]] std::expected<EngineHandle, TranslationError> shared_engine_create(
    const EngineConfig& config, const base::StopFlag& stop, TranslationModelList& list = translation_model_list());

// shared_engine_restart: a new handle (same engine and user kind) to a fresh model: the handle's model is
// stopped and replaced when it is still the engine's current one; when another caller already replaced it
// (or the engine has a model of another generation) that one is returned without a start; an engine without
// a model starts one. Fails as shared_engine_get.
[[nodiscard]] std::expected<EngineHandle, TranslationError> shared_engine_restart(const EngineHandle& handle,
                                                                                  const base::StopFlag& stop);

// shared_engine_release: when the engine still exists and at most one handle of it is alive, takes its model
// out and stops it (the server child and the model in this process); the next user's request then starts a
// fresh one instead of failing on the stopped model. Otherwise nothing.
void shared_engine_release(const std::weak_ptr<SharedEngine>& engine);

// shared_engine_loaded: whether a listed engine of an equal configuration has its model running or starting.
bool shared_engine_loaded(const EngineConfig& config, TranslationModelList& list = translation_model_list());

// engine_state: server_state of the handle's model.
[[nodiscard]] std::expected<void, TranslationError> engine_state(const EngineHandle& handle);

// engine_backend: server_backend of the handle's model.
std::optional<ServerBackend> engine_backend(const EngineHandle& handle);

// engine_speed: the generation speed its model last measured, in tokens per second: in this process the
// model's (nullopt once the model was stopped), with the server the last reported one; nullopt until one was
// measured.
std::optional<float> engine_speed(const EngineHandle& handle);

// double_request_timeout: after a request timed out, grows the model's current time-out (request_timeouts_grow
// under the handle's lock); whether it grew.
bool double_request_timeout(ServerHandle& server);

// will_run_in_process: whether translation for `config` runs in this process: true while a model is open in
// this process (`runtime`'s live models), else whether in_process_decision of the configuration and
// runtime.opener_get(config.in_process_only) chooses this process.
bool will_run_in_process(const EngineConfig& config, InProcessRuntime& runtime = in_process_runtime());

// server_stop: stops a model: its server child (child_stop) and its model in this process (in_process_stop).
void server_stop(ServerHandle& server);

}  // namespace tavro::translate
