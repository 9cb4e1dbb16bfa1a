// The shared engines' starts, restarts and releases, on an engine list of the test's own whose models are
// scripted models in this process.
#include "translate/requests/shared_engine.h"

#include <future>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/stop_flag.h"
#include "translate/requests/model_chat.h"
#include "translate/testing/fake_model.h"

namespace tavro::translate {
namespace {

using namespace std::chrono_literals;
using testing::FakeModel;
using testing::FakeScript;

// The short chat that the release test sends to a running, a stopped and a replaced model.
const std::vector<ChatMessage> kSharedEngineChat = {{"Good morning", ChatRole::User}};

// Starts: counts them, can hold them until released, and can fail the next one.
class Starts {
 public:
  // Keeps a reference to `runtime`, so the runtime must outlive this object; the fixture declares
  // it first.
  explicit Starts(InProcessRuntime& runtime, std::shared_ptr<FakeScript> script)
      : runtime_(runtime), script_(std::move(script)) {}

  // The returned function captures `this`, so it may be called only while this object lives.
  ModelStarter starter() {
    return [this](const EngineConfig& config,
                  const base::StopFlag&) -> std::expected<std::shared_ptr<ServerHandle>, TranslationError> {
      std::unique_lock lock(mutex_);
      // Counted before the hold and before a planned failure, so wait_started can see a start that
      // is still held, and a failed start counts as well.
      ++count_;
      changed_.notify_all();
      // Waiting gives up the mutex, which lets count(), wait_started() and release() run while a
      // start is held here.
      changed_.wait(lock, [&] { return !held_; });
      // The exchange clears the planned failure as it takes it, so one call of fail_next fails one
      // start and the following one succeeds.
      if (auto fails = std::exchange(fail_next_, std::nullopt)) return std::unexpected(*fails);
      auto server = server_handle_new(nullptr, config, "", std::make_shared<ServerLog>(), std::nullopt, std::nullopt);
      // A new model for each start, but over the one shared script, so script->aborts adds up over
      // all models of a test.
      server->worker = std::make_shared<InProcessHandle>(runtime_, std::make_shared<FakeModel>(script_));
      return server;
    };
  }

  int count() {
    std::lock_guard lock(mutex_);
    return count_;
  }
  void hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  // `n` is the total since the fixture was made, not the number of new starts: after one finished
  // get(), the next start is awaited with 2.
  void wait_started(int n) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return count_ >= n; });
  }
  void fail_next(TranslationError error) {
    std::lock_guard lock(mutex_);
    fail_next_ = std::move(error);
  }

 private:
  InProcessRuntime& runtime_;
  std::shared_ptr<FakeScript> script_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
  bool held_ = false;
  std::optional<TranslationError> fail_next_;
};

// Gives each test its own runtime, clock and engine list, so that generations and start counts
// begin afresh.
class SharedEngines : public ::testing::Test {
 protected:
  // Runs after the test body's handles are gone but before the members are destroyed, so the
  // workers are checked while the runtime and the script still exist.
  ~SharedEngines() override { EXPECT_TRUE(testing::wait_workers_gone()); }

  // The failure text may call error() because gtest evaluates what is streamed only when the
  // expectation fails.
  EngineHandle get(UserKind user = UserKind::Session, const EngineConfig& config = EngineConfig{}) {
    auto handle = shared_engine_get(config, user, no_stop, list);
    EXPECT_TRUE(handle.has_value()) << handle.error().display();
    return std::move(*handle);
  }

  std::shared_ptr<FakeScript> script = std::make_shared<FakeScript>();
  InProcessRuntime runtime;
  Starts starts{runtime, script};
  base::ManualClock clock;
  // Declared after `starts` and `clock`, which it is built from, and therefore destroyed before
  // them.
  TranslationModelList list{starts.starter(), clock};
  base::StopFlag no_stop{false};
};

// The order makes the overlap certain: the first start is held, the second caller is seen waiting,
// and only then is the start released. Without these steps the second call could come after the
// model was ready, and the test would pass without any overlap.
TEST_F(SharedEngines, ManyFirstRequestsAtOnceStartTheModelOnce) {
  starts.hold();
  auto first = std::async(std::launch::async, [&] { return get(UserKind::Session); });
  starts.wait_started(1);
  auto second = std::async(std::launch::async, [&] { return get(UserKind::Application); });
  clock.await_waiters(1);  // it waits for the first caller's start
  starts.release();
  const EngineHandle a = first.get();
  const EngineHandle b = second.get();
  EXPECT_EQ(starts.count(), 1);
  EXPECT_EQ(a.engine(), b.engine());
  EXPECT_EQ(a.server(), b.server());
  EXPECT_EQ(a.generation(), 1u);
  EXPECT_EQ(b.generation(), 1u);
  // The engine is shared, but each handle keeps the user kind it was asked for with.
  EXPECT_EQ(b.user_kind(), UserKind::Application);
  EXPECT_EQ(a.engine()->live_handles(), 2u);
  EXPECT_TRUE(shared_engine_loaded(EngineConfig{}, list));
}

TEST_F(SharedEngines, ARestartReplacesOnlyTheModelItWasGiven) {
  const EngineHandle first = get();
  // A copy counts as a live handle of its own, hence 2 below.
  const EngineHandle same = first;  // another user of the same model
  EXPECT_EQ(first.engine()->live_handles(), 2u);

  auto replaced = shared_engine_restart(first, no_stop);
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(replaced->generation(), 2u);
  EXPECT_EQ(starts.count(), 2);
  EXPECT_FALSE(first.server()->worker->has_model()) << "the old model was stopped";
  // One abort, that of the first model; the replacement runs on the same script and has not been
  // stopped.
  EXPECT_EQ(script->aborts, 1);

  // `same` still names generation 1 while the engine is at 2, so the call hands back the current
  // model and the count stays at 2.
  auto joined = shared_engine_restart(same, no_stop);  // already replaced: no second start
  ASSERT_TRUE(joined.has_value());
  EXPECT_EQ(joined->server(), replaced->server());
  EXPECT_EQ(joined->generation(), 2u);
  EXPECT_EQ(starts.count(), 2);

  // `replaced` names the current generation, 2, so this time a start does run: generation 3, start
  // 3.
  auto again = shared_engine_restart(*replaced, no_stop);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->generation(), 3u);
  EXPECT_EQ(starts.count(), 3);
}

TEST_F(SharedEngines, TwoRestartsOfOneModelAtOnceStartOneReplacement) {
  const EngineHandle first = get();
  const EngineHandle same = first;
  // Set after get(), whose own start would otherwise be held with nobody to release it.
  starts.hold();
  auto a = std::async(std::launch::async, [&] { return shared_engine_restart(first, no_stop); });
  // Start 1 was that of get(), so the replacement is start 2. Once it is counted, the first
  // restart is under way and the second one has something to wait for.
  starts.wait_started(2);
  auto b = std::async(std::launch::async, [&] { return shared_engine_restart(same, no_stop); });
  clock.await_waiters(1);
  starts.release();
  auto ra = a.get();
  auto rb = b.get();
  ASSERT_TRUE(ra.has_value() && rb.has_value());
  EXPECT_EQ(ra->server(), rb->server());
  EXPECT_EQ(rb->generation(), 2u);
  EXPECT_EQ(starts.count(), 2);
}

// The failed start is counted but uses up no generation: the next caller gets generation 1 from
// start 2.
TEST_F(SharedEngines, AFailedStartLeavesNoModelAndTheNextCallerStartsAgain) {
  starts.fail_next(TranslationError::server("not ready after 120 s: "));
  auto failed = shared_engine_get(EngineConfig{}, UserKind::Session, no_stop, list);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), TranslationError::server("not ready after 120 s: "));
  EXPECT_FALSE(shared_engine_loaded(EngineConfig{}, list));
  const EngineHandle next = get();
  EXPECT_EQ(next.generation(), 1u);
  EXPECT_EQ(starts.count(), 2);
}

TEST_F(SharedEngines, AStopFlagEndsTheWaitForAStart) {
  // A flag that is already set ends the call before the starter is reached, so the count stays 0.
  base::StopFlag stopped{true};
  auto early = shared_engine_get(EngineConfig{}, UserKind::Session, stopped, list);
  ASSERT_FALSE(early.has_value());
  EXPECT_EQ(early.error(), TranslationError::stopped());
  EXPECT_EQ(starts.count(), 0);

  starts.hold();
  auto first = std::async(std::launch::async, [&] { return get(); });
  starts.wait_started(1);
  // A flag for the waiting caller alone; the first caller uses no_stop and must not be disturbed.
  base::StopFlag stop{false};
  auto waiting =
      std::async(std::launch::async, [&] { return shared_engine_get(EngineConfig{}, UserKind::Session, stop, list); });
  clock.await_waiters(1);
  // Set before the clock moves. The other way round, the waiter could look while the flag is still
  // false and then wait again for time that nobody advances.
  stop = true;
  clock.advance(kStartWaitPoll);  // its next look at the flag
  auto gave_up = waiting.get();
  ASSERT_FALSE(gave_up.has_value());
  EXPECT_EQ(gave_up.error(), TranslationError::stopped());
  // The first start is still held, so it must be released before first.get() can return. Its
  // generation of 1 shows that the waiter's giving up did not spoil the start.
  starts.release();
  EXPECT_EQ(first.get().generation(), 1u);
}

TEST_F(SharedEngines, AReleasedEngineStartsAFreshModelForItsNextUser) {
  EngineHandle session = get();
  ASSERT_TRUE(chat(session, kSharedEngineChat, 300).has_value());
  {
    // The copy raises the live handles to 2 until the end of this block; after it `session` is the
    // only one, and the same release call stops the model.
    const EngineHandle other = session;
    shared_engine_release(session.engine());  // two live handles: nothing happens
    EXPECT_TRUE(session.server()->worker->has_model());
  }
  shared_engine_release(session.engine());
  EXPECT_EQ(script->aborts, 1);
  EXPECT_FALSE(shared_engine_loaded(EngineConfig{}, list));
  // `session` keeps the engine object alive, but the engine has no model now; a chat on the old
  // handle gets an error and does not start one.
  EXPECT_EQ(session.engine()->current(), std::nullopt);
  EXPECT_EQ(chat(session, kSharedEngineChat, 300),
            ChatResult(std::unexpected(TranslationError::server("translation in this process was stopped"))));

  // The next user gets a fresh model instead of the stopped one.
  const EngineHandle next = get();
  // Generation 2, not 1, because `session` kept the engine in being and its numbering goes on.
  EXPECT_EQ(next.generation(), 2u);
  EXPECT_EQ(starts.count(), 2);
  EXPECT_TRUE(chat(next, kSharedEngineChat, 300).has_value());
  // The old user's restart joins it.
  auto restarted = shared_engine_restart(session, no_stop);
  ASSERT_TRUE(restarted.has_value());
  // `session` is still of generation 1 and the engine is at 2, so the restart finds its model
  // already replaced.
  EXPECT_EQ(restarted->server(), next.server());
  EXPECT_EQ(starts.count(), 2);
}

TEST_F(SharedEngines, EqualConfigurationsShareOneEngine) {
  EngineConfig config;
  config.model_path = "/models/translate.gguf";
  // The vector is made from (3, 1): three bytes of value 1.
  config.memory_model = MemoryModel{"tavro", std::make_shared<const std::vector<std::uint8_t>>(3, 1)};
  const EngineHandle first = get(UserKind::Session, config);

  EngineConfig same = config;
  // The doubled slash names the same file, and the bytes below are equal but in another vector, so
  // a match needs the path normalised and the bytes compared by content rather than by pointer.
  same.model_path = "/models//translate.gguf";
  same.memory_model->bytes = std::make_shared<const std::vector<std::uint8_t>>(3, 1);
  EXPECT_EQ(get(UserKind::Session, same).engine(), first.engine());

  EngineConfig updated = config;  // the same name, new bytes
  // Replaces the pointer in this copy alone; `config` keeps its bytes. Three bytes of 2 against
  // three of 1 give another engine.
  updated.memory_model->bytes = std::make_shared<const std::vector<std::uint8_t>>(3, 2);
  EXPECT_NE(get(UserKind::Session, updated).engine(), first.engine());

  // A private engine is not listed.
  EngineConfig own;
  own.threads = 7;
  auto created = shared_engine_create(own, no_stop, list);
  ASSERT_TRUE(created.has_value());
  EXPECT_EQ(created->user_kind(), UserKind::Session);
  EXPECT_FALSE(shared_engine_loaded(own, list));
  // `created` is still alive here, yet an equal configuration gets a different engine, since the
  // private one cannot be found through the list.
  EXPECT_NE(get(UserKind::Session, own).engine(), created->engine());
}

TEST_F(SharedEngines, AnEngineNobodyHoldsLeavesTheList) {
  // A weak pointer, because a shared one would itself keep the engine alive and defeat the test.
  std::weak_ptr<SharedEngine> gone;
  {
    const EngineHandle only = get();
    gone = only.engine();
  }
  EXPECT_TRUE(gone.expired());
  EXPECT_FALSE(shared_engine_loaded(EngineConfig{}, list));
  // A new engine numbers from 1 again, although this is the second start; compare the released
  // engine above, which a handle kept alive and which went on to 2.
  EXPECT_EQ(get().generation(), 1u);
  EXPECT_EQ(starts.count(), 2);
}

TEST_F(SharedEngines, StateSpeedAndWhereItRuns) {
  const EngineHandle engine = get();
  EXPECT_TRUE(engine_state(engine).has_value());
  EXPECT_EQ(engine_backend(engine), std::nullopt);  // no llama.cpp folder here
  EXPECT_EQ(engine_speed(engine), std::nullopt);
  {
    // The running model shares this script, so the field is changed under the script's mutex.
    std::lock_guard lock(script->mutex);
    script->measured_speed = 12.5f;
  }
  EXPECT_EQ(engine_speed(engine), 12.5f);
  EXPECT_TRUE(double_request_timeout(*engine.server()));

  EngineConfig wanted;
  wanted.in_process_wanted = true;
  // The default configuration does not ask for this process; the open model alone makes the answer
  // true.
  EXPECT_TRUE(will_run_in_process(EngineConfig{}, runtime)) << "a model is open in this process";
  in_process_stop(*engine.server()->worker);
  // The script still holds 12.5, but a stopped model reports no speed.
  EXPECT_EQ(engine_speed(engine), std::nullopt);
  EXPECT_FALSE(will_run_in_process(wanted, runtime)) << "no opener";
  // Its result does not matter: the checks below need an opener to be installed, not a model to be
  // opened.
  runtime.opener_install([](const EngineConfig&, auto, const auto&) -> Opened {
    return std::unexpected(TranslationError::server("unused"));
  });
  EXPECT_TRUE(will_run_in_process(wanted, runtime));
  // With no model open any more, an opener is not enough; the configuration must also want this
  // process.
  EXPECT_FALSE(will_run_in_process(EngineConfig{}, runtime));

  ServerHandle server;
  // The deleter does nothing because `server` lives on the stack; the default one would delete it.
  EXPECT_EQ(engine_speed(EngineHandle(engine.engine(), std::shared_ptr<ServerHandle>(&server, [](auto*) {}), 1,
                                      UserKind::Session)),
            std::nullopt);
  // This server was given no worker, so the speed comes from its own field: none before this line,
  // 7.0 after it.
  server.tokens_per_second = 7.0f;
  EXPECT_EQ(engine_speed(EngineHandle(engine.engine(), std::shared_ptr<ServerHandle>(&server, [](auto*) {}), 1,
                                      UserKind::Session)),
            7.0f);
}

}  // namespace
}  // namespace tavro::translate
