/*
 * Finds or makes the engine for a configuration, gets its model running once for all who ask, and
 * hands out counted handles to it. shared_engine_get, shared_engine_create and
 * shared_engine_restart all go through engine_start, which decides under the engine's mutex who
 * starts the model and who waits. The flag starting_ then holds the others off while the slow
 * start runs unlocked. shared_engine_release reads the count of handles to decide whether the
 * model may be stopped. Where two locks are needed, the list's is taken before the engine's.
 */
#include "translate/requests/shared_engine.h"

#include <algorithm>

#include "base/stop_flag.h"
#include "translate/in_process/in_process_decision.h"
#include "translate/in_process/in_process_handle.h"
#include "translate/server/server_child.h"
#include "translate/server/server_protocol.h"
#include "translate/server/server_start.h"

namespace tavro::translate {

using StartResult = std::expected<std::pair<std::shared_ptr<ServerHandle>, std::uint64_t>, TranslationError>;

// engine_start: the engine's model, started by this caller unless another one is starting it or it is there
// already; with `restart`, the model of generation `expected` is replaced. Any way out of a start clears
// `starting` and wakes those who wait for it.
[[nodiscard]] StartResult engine_start(SharedEngine& engine, bool restart, std::uint64_t expected,
                                       const base::StopFlag& stop) {
  std::unique_lock lock(engine.backend_mutex_);
  if (stop.load()) return std::unexpected(TranslationError::stopped());
  for (;;) {
    if (engine.server_ && !engine.starting_) {
      // Two handles of generation 1 ask for a restart: the first replaces the model, which becomes
      // generation 2; the second finds 2 instead of 1 and gets that model without a start.
      if (restart && engine.generation_ == expected) break;
      return std::pair(engine.server_, engine.generation_);
    }
    if (!engine.server_ && !engine.starting_) break;
    // A waiter wakes when the start ends or the poll time is over, then goes round again: a failed
    // start leaves no model, and one of the waiters becomes the next starter.
    engine.clock_.wait_until(lock, engine.start_ended_, base::deadline_after(engine.clock_.now(), kStartWaitPoll),
                             [&] { return !engine.starting_; });
    if (stop.load()) return std::unexpected(TranslationError::stopped());
  }
  // Taking the model out and setting starting_ in one locked step keeps other callers from getting
  // the old model or starting a second one after the unlock.
  std::shared_ptr<ServerHandle> old = std::move(engine.server_);
  engine.starting_ = true;
  lock.unlock();

  struct StartEnds {
    SharedEngine& engine;
    std::unique_lock<std::mutex>& lock;
    // Runs on a return and on an exception alike; without it waiters would poll until their stop
    // flag is set. Declared after lock, it is destroyed first, so starting_ changes with the mutex
    // held.
    ~StartEnds() {
      if (!lock.owns_lock()) lock.lock();
      engine.starting_ = false;
      engine.start_ended_.notify_all();
    }
  } start_ends{engine, lock};

  if (old) {
    // Comes before the new start, so that the old model is told to stop first. Other handles may
    // still refer to its object.
    server_stop(*old);
    old.reset();
  }
  auto started = engine.starter_(engine.config_, stop);
  lock.lock();
  if (!started) return std::unexpected(started.error());
  engine.generation_ = ++engine.next_generation_;
  engine.server_ = std::move(*started);
  return std::pair(engine.server_, engine.generation_);
}

bool engine_loaded(const SharedEngine& engine) {
  std::lock_guard lock(engine.backend_mutex_);
  // A model being started counts here, while current() gives nullopt for it.
  return engine.starting_ || engine.server_ != nullptr;
}

SharedEngine::SharedEngine(EngineConfig config, ModelStarter starter, base::Clock& clock)
    : config_(std::move(config)), starter_(std::move(starter)), clock_(clock), queue_(clock) {}

std::optional<std::pair<std::shared_ptr<ServerHandle>, std::uint64_t>> SharedEngine::current() const {
  std::lock_guard lock(backend_mutex_);
  if (!server_ || starting_) return std::nullopt;
  return std::pair(server_, generation_);
}

EngineHandle::EngineHandle(std::shared_ptr<SharedEngine> engine, std::shared_ptr<ServerHandle> server,
                           std::uint64_t generation, UserKind user_kind)
    : engine_(std::move(engine)), server_(std::move(server)), generation_(generation), user_kind_(user_kind) {
  if (engine_) engine_->handles_.fetch_add(1);
}

// Goes through the counting constructor, so a copy counts as a handle of its own.
EngineHandle::EngineHandle(const EngineHandle& other)
    : EngineHandle(other.engine_, other.server_, other.generation_, other.user_kind_) {}

EngineHandle& EngineHandle::operator=(const EngineHandle& other) {
  // The temporary adds a count; the move assignment gives back the old engine's count and takes
  // over the temporary's.
  if (this != &other) *this = EngineHandle(other);
  return *this;
}

// The count passes over with the engine pointer: nothing is added, and the moved-from handle, now
// null, subtracts nothing when destroyed.
EngineHandle::EngineHandle(EngineHandle&& other) noexcept
    : engine_(std::move(other.engine_)),
      server_(std::move(other.server_)),
      generation_(other.generation_),
      user_kind_(other.user_kind_) {}

EngineHandle& EngineHandle::operator=(EngineHandle&& other) noexcept {
  if (this != &other) {
    drop();
    engine_ = std::move(other.engine_);
    server_ = std::move(other.server_);
    generation_ = other.generation_;
    user_kind_ = other.user_kind_;
  }
  return *this;
}

EngineHandle::~EngineHandle() { drop(); }

void EngineHandle::drop() {
  // Must come before the reset, which may destroy the engine and its counter.
  if (engine_) engine_->handles_.fetch_sub(1);
  engine_.reset();
  server_.reset();
}

TranslationModelList::TranslationModelList(ModelStarter starter, base::Clock& clock)
    : starter_(std::move(starter)), clock_(clock) {
  if (!starter_) {
    starter_ = [](const EngineConfig& config, const base::StopFlag& stop) { return server_start(config, stop); };
  }
}

std::shared_ptr<SharedEngine> TranslationModelList::engine_new(const EngineConfig& config) const {
  return std::make_shared<SharedEngine>(config, starter_, clock_);
}

TranslationModelList& translation_model_list() {
  static TranslationModelList* list =
      new TranslationModelList;  // never destroyed: engines may be used until the very end
  return *list;
}

namespace {

[[nodiscard]] std::expected<EngineHandle, TranslationError> handle_from(std::shared_ptr<SharedEngine> engine,
                                                                        UserKind user_kind, StartResult started) {
  if (!started) return std::unexpected(started.error());
  return EngineHandle(std::move(engine), std::move(started->first), started->second, user_kind);
}

}  // namespace

std::expected<EngineHandle, TranslationError> shared_engine_get(const EngineConfig& config, UserKind user_kind,
                                                                const base::StopFlag& stop,
                                                                TranslationModelList& list) {
  std::shared_ptr<SharedEngine> engine;
  {
    // One lock covers search and insertion, so two callers with equal configurations cannot list
    // two engines. It ends before engine_start, so a slow start does not hold up other
    // configurations.
    std::lock_guard lock(list.mutex_);
    std::erase_if(list.engines_, [](const std::weak_ptr<SharedEngine>& entry) { return entry.expired(); });
    for (const std::weak_ptr<SharedEngine>& entry : list.engines_) {
      auto listed = entry.lock();
      if (listed && engine_config_eq(listed->config(), config)) {
        engine = std::move(listed);
        break;
      }
    }
    if (!engine) {
      engine = list.engine_new(config);
      list.engines_.push_back(engine);
    }
  }
  // The list holds the engine only weakly; this caller's pointer keeps it alive until a handle
  // exists.
  StartResult started = engine_start(*engine, false, 0, stop);
  return handle_from(std::move(engine), user_kind, std::move(started));
}

std::expected<EngineHandle, TranslationError> shared_engine_create(const EngineConfig& config,
                                                                   const base::StopFlag& stop,
                                                                   TranslationModelList& list) {
  std::shared_ptr<SharedEngine> engine = list.engine_new(config);
  StartResult started = engine_start(*engine, false, 0, stop);
  return handle_from(std::move(engine), UserKind::Session, std::move(started));
}

std::expected<EngineHandle, TranslationError> shared_engine_restart(const EngineHandle& handle,
                                                                    const base::StopFlag& stop) {
  StartResult started = engine_start(*handle.engine(), true, handle.generation(), stop);
  return handle_from(handle.engine(), handle.user_kind(), std::move(started));
}

void shared_engine_release(const std::weak_ptr<SharedEngine>& weak) {
  std::shared_ptr<SharedEngine> engine = weak.lock();
  // The session that lets go may still hold its own handle, so a count of 1 lets the model be
  // stopped; at 2 another handle may need it.
  if (!engine || engine->live_handles() >= 2) return;
  std::shared_ptr<ServerHandle> server;
  {
    std::lock_guard lock(engine->backend_mutex_);
    // Taken out under the mutex but stopped after it, so callers are not blocked by the stop.
    server = std::move(engine->server_);
  }
  if (server) server_stop(*server);
}

bool shared_engine_loaded(const EngineConfig& config, TranslationModelList& list) {
  std::lock_guard lock(list.mutex_);
  for (const std::weak_ptr<SharedEngine>& entry : list.engines_) {
    auto engine = entry.lock();
    // Takes the engine's mutex while holding the list's. Code that holds an engine's mutex must
    // not ask for the list's, or the two could deadlock.
    if (engine && engine_config_eq(engine->config(), config) && engine_loaded(*engine)) return true;
  }
  return false;
}

std::expected<void, TranslationError> engine_state(const EngineHandle& handle) {
  return server_state(*handle.server());
}

std::optional<ServerBackend> engine_backend(const EngineHandle& handle) { return server_backend(*handle.server()); }

std::optional<float> engine_speed(const EngineHandle& handle) {
  const ServerHandle& server = *handle.server();
  if (server.worker) {
    auto model = in_process_model_get(*server.worker);
    if (!model) return std::nullopt;
    return (*model)->speed();
  }
  const float speed = server.tokens_per_second.load();
  if (speed > 0.0f) return speed;
  return std::nullopt;
}

bool double_request_timeout(ServerHandle& server) { return server.grow_timeouts(); }

bool will_run_in_process(const EngineConfig& config, InProcessRuntime& runtime) {
  // A live model settles the answer without looking up the opener.
  if (runtime.live_models() > 0) return true;
  const OpenerLookup lookup = runtime.opener_get(config.in_process_only);
  return in_process_decision(config, lookup.state()).where == InProcessDecision::Where::InProcess;
}

void server_stop(ServerHandle& server) {
  if (server.child) child_stop(*server.child);
  if (server.worker) in_process_stop(*server.worker);
}

}  // namespace tavro::translate
