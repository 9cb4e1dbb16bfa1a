// My speech's run bodies over the test sessions and the manual clock: the wait for a loading meeting, the
// pause mirror, the other side's pack followed once per change, the lines read aloud, the records published
// and a replaced run joined before the next one starts.
#include "assist/my_speech/my_speech_threads.h"

#include <atomic>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "assist/my_speech/my_speech.h"
#include "assist/my_speech/program_my_speech.h"
#include "core/testing/held_host.h"
#include "core/testing/test_app.h"
#include "engine/models/live_warm_share.h"
#include "engine_host/testing/fake_sessions.h"

namespace tavro::app::assist {
namespace {

using engine::Event;
using nlohmann::json;
using namespace std::chrono_literals;

class MySpeechThreads : public ::testing::Test {
 protected:
  MySpeechThreads() {
    app = &t.make_with(settings::settings_default());
    (void)my_speech_take(*app, "speak");
  }
  // The runs wait on the manual clock: whoever stops them moves it until they have ended.
  ~MySpeechThreads() override {
    stop->store(true);
    if (thread.joinable()) {
      (void)step_until([&] { return returned.load(); });
      thread.join();
    }
    stepping([&] { my_speech_halt(*app); });
  }

  MySpeechRunContext context() {
    core::MySpeech& record = app->state().assist.my_speech;
    return {.stop = stop,
            .state = record.state,
            .takers = record.takers,
            .paused = record.paused,
            .pack = record.pack,
            .reader = record.reader};
  }

  void start(engine::SessionConfig config = following()) {
    thread = std::thread([this, config = std::move(config), context = context()]() mutable {
      my_speech_engine_thread(*app, sessions.starter(), std::move(config), std::move(context));
      returned.store(true);
    });
  }

  static engine::SessionConfig following() {
    engine::SessionConfig config;
    config.pack = {.source = "ko", .target = "en"};
    config.follow_other_language = true;
    return config;
  }

  std::vector<json> to_speak() const {
    std::vector<json> out;
    for (const auto& sent : t.emitter.sent()) {
      if (sent.event == "my-speech" && sent.target == "speak") out.push_back(sent.payload);
    }
    return out;
  }

  // step_until: moves the manual clock until `done` holds; false when the code stood still for the step's
  // long real-time limit first.
  bool step_until(const std::function<bool()>& done) {
    while (!done()) {
      if (!t.clock.step(50ms, done) && !done()) return false;
    }
    return true;
  }

  // stepping: `work` on a thread of its own, the clock moved until it is done.
  void stepping(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
      work();
      done.store(true);
    });
    (void)step_until([&] { return done.load(); });
    worker.join();
  }

  core::testing::TestApp t;
  core::App* app = nullptr;
  engine_host::testing::FakeSessions sessions;
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  std::thread thread;
  std::atomic<bool> returned{false};
};

const json kLoading = {{"kind", "state"}, {"state", "loading"}, {"what", "translation model"}};

TEST_F(MySpeechThreads, ALoadingMeetingIsWaitedForAndTheSessionStartsOnceItListens) {
  core::testing::HeldHost meeting(app->state().engine);  // nothing reported yet: loading
  start();
  ASSERT_TRUE(step_until([&] { return !to_speak().empty(); }));
  EXPECT_EQ(to_speak().front(), kLoading);
  EXPECT_EQ(app->state().assist.my_speech.state->copy(), std::optional<json>(kLoading)) << "a late window sees it";
  const base::SteadyTime began = t.clock.now();
  ASSERT_TRUE(step_until([&] { return t.clock.now() - began >= 5s; }));
  EXPECT_EQ(sessions.count(), 0u);

  app->state().engine.cells().status->replace(json{{"kind", "state"}, {"state", "listening"}});
  ASSERT_TRUE(step_until([&] { return sessions.count() == 1; }));
  EXPECT_LE(t.clock.now() - began, 5s + 150ms) << "the condition is looked at every 100 ms";
}

TEST_F(MySpeechThreads, AMeetingStillLoadingAfterThirtySecondsIsNoLongerWaitedFor) {
  core::testing::HeldHost meeting(app->state().engine);
  const base::SteadyTime began = t.clock.now();
  start();
  ASSERT_TRUE(step_until([&] { return sessions.count() == 1; }));
  EXPECT_GE(t.clock.now() - began, kLoadingWait);
  EXPECT_LE(t.clock.now() - began, kLoadingWait + 150ms);
  EXPECT_TRUE(app->state().engine.engine_loading());
}

TEST_F(MySpeechThreads, AStopWhileTheMeetingLoadsEndsTheRunWithoutASession) {
  core::testing::HeldHost meeting(app->state().engine);
  start();
  ASSERT_TRUE(step_until([&] { return !to_speak().empty(); }));
  stop->store(true);
  ASSERT_TRUE(step_until([&] { return returned.load(); }));
  EXPECT_EQ(sessions.count(), 0u);
  EXPECT_EQ(to_speak(), std::vector<json>{kLoading}) << "the listeners keep the loading state";
}

TEST_F(MySpeechThreads, WithoutAMeetingTheSessionStartsAtOnceAndMirrorsThePause) {
  start();
  auto& session = sessions.await_session(0);
  EXPECT_TRUE(to_speak().empty()) << "no loading notice";
  app->state().assist.my_speech.paused->store(true);
  ASSERT_TRUE(step_until([&] { return engine::controls_paused(session.controls); }));
  app->state().assist.my_speech.paused->store(false);
  const base::SteadyTime resumed = t.clock.now();
  ASSERT_TRUE(step_until([&] { return !engine::controls_paused(session.controls); }));
  EXPECT_LE(t.clock.now() - resumed, 200ms) << "within one pass";
}

TEST_F(MySpeechThreads, TheRecognizersPreparedForTheMeetingAreDroppedBeforeItsOwnSessionStarts) {
  engine::LiveWarmShare& warm = app->state().engine.warm();
  warm.warm_keep_recognizers({.key = {.folder = "/models/parakeet", .language = "ko"}, .set = {}});
  ASSERT_EQ(warm.warm_status(), engine::kWarmHeld);
  start();
  (void)sessions.await_session(0);
  EXPECT_EQ(warm.warm_status(), engine::kWarmEmpty);
}

TEST_F(MySpeechThreads, TheOtherSidesNewPackReachesAFollowingSessionOnce) {
  start();
  auto& session = sessions.await_session(0);
  const auto passes = [&](int count) {
    const base::SteadyTime from = t.clock.now();
    ASSERT_TRUE(step_until([&] { return t.clock.now() - from >= count * 150ms; }));
  };
  passes(3);
  EXPECT_EQ(session.controls.pack_slot->peek(), std::nullopt) << "Korean into English is what it runs";

  ASSERT_TRUE(core::my_speech_pack_update(*app->state().assist.my_speech.pack, "ja"));
  ASSERT_TRUE(step_until([&] { return session.controls.pack_slot->peek().has_value(); }));
  EXPECT_EQ(session.controls.pack_slot->take(), (engine::LanguagePair{.source = "ko", .target = "ja"}));
  passes(3);
  EXPECT_EQ(session.controls.pack_slot->peek(), std::nullopt) << "the same pair is not sent again";
}

TEST_F(MySpeechThreads, ASessionThatDoesNotFollowKeepsItsPack) {
  engine::SessionConfig config = following();
  config.follow_other_language = false;
  start(std::move(config));
  auto& session = sessions.await_session(0);
  ASSERT_TRUE(core::my_speech_pack_update(*app->state().assist.my_speech.pack, "ja"));
  const base::SteadyTime from = t.clock.now();
  ASSERT_TRUE(step_until([&] { return t.clock.now() - from >= 600ms; }));
  EXPECT_EQ(session.controls.pack_slot->peek(), std::nullopt);
}

TEST_F(MySpeechThreads, OnlyAnErrorFreeTranslatedLineIntoEnglishIsReadAloudAndKeptEventsArePublished) {
  auto reader = std::make_shared<core::ReadAloudReader>();
  app->state().assist.my_speech.reader->replace(reader);
  start();
  auto& session = sessions.await_session(0);
  const auto line = [](std::uint64_t id, std::string target_language, std::string target) {
    return Event::Line{.id = id,
                       .source = "안녕하세요",
                       .target = std::move(target),
                       .pair = {.source = "ko", .target = std::move(target_language)}};
  };
  Event::Line failed = line(2, "en", "Broken");
  failed.error = "server gone";
  Event::Line untranslated = line(3, "en", "안녕하세요");
  untranslated.untranslated = true;
  const std::vector<Event> unread = {Event{line(1, "ja", "こんにちは")}, Event{failed}, Event{untranslated},
                                     Event{line(4, "EN", "Hi")}, Event{line(5, "en-US", "Hi")}};
  for (const Event& event : unread) (void)session.events.send(event);
  (void)session.events.send(Event{Event::Timing{.id = 1}});
  (void)session.events.send(Event{Event::Discard{.id = 9}});
  ASSERT_TRUE(step_until([&] { return to_speak().size() == unread.size() + 2; }));
  {
    std::lock_guard lock(reader->shared->mutex);
    EXPECT_EQ(reader->shared->pending, std::nullopt);
  }
  const std::vector<json> seen = to_speak();
  EXPECT_EQ(seen[unread.size()]["kind"], "timing") << "the timing goes out as the engine host forms it";
  EXPECT_EQ(seen.back(), (json{{"kind", "discard"}, {"id", 9}}));

  (void)session.events.send(Event{line(6, "en", "  Good morning. ")});
  ASSERT_TRUE(step_until([&] {
    std::lock_guard lock(reader->shared->mutex);
    return reader->shared->pending.has_value();
  }));
  std::lock_guard lock(reader->shared->mutex);
  EXPECT_EQ(reader->shared->pending, std::optional<std::string>("Good morning."));
}

TEST_F(MySpeechThreads, ASessionThatEndsByItselfEndsTheRunAndOneThatDoesNotStartFailsIt) {
  start();
  sessions.await_session(0).events.reset();
  ASSERT_TRUE(step_until([&] { return returned.load(); }));
  thread.join();
  EXPECT_TRUE(engine::flag_is_set(sessions.await_session(0).dropped));

  sessions.refuse = "no microphone";
  returned.store(false);
  start();
  ASSERT_TRUE(step_until([&] { return returned.load(); }));
  EXPECT_EQ(to_speak().back(), (json{{"kind", "state"}, {"state", "failed"}, {"error", "no microphone"}}));
}

// Over my_speech_spawn: a second run starts only once the first has ended and dropped its session, and the
// last state is empty in between.
TEST_F(MySpeechThreads, AReplacedRunHasEndedBeforeTheNextStarts) {
  std::vector<bool> earlier_dropped;
  std::vector<bool> state_empty;
  std::mutex mutex;
  MySpeechRuns runs;
  runs.run_thread = [&](core::App& app, engine::SessionConfig config, MySpeechRunContext context) {
    {
      std::lock_guard lock(mutex);
      state_empty.push_back(!context.state->copy().has_value());
      earlier_dropped.push_back(sessions.count() == 0 || engine::flag_is_set(sessions.await_session(0).dropped));
    }
    my_speech_engine_thread(app, sessions.starter(), std::move(config), std::move(context));
  };
  stepping([&] { my_speech_spawn(*app, runs, following()); });
  auto& first = sessions.await_session(0);
  (void)first.events.send(Event{Event::Status{engine::SessionStatus::Listening{"Mic"}}});
  ASSERT_TRUE(step_until([&] { return app->state().assist.my_speech.state->copy().has_value(); }));

  stepping([&] { my_speech_spawn(*app, runs, following()); });
  (void)sessions.await_session(1);
  EXPECT_TRUE(engine::flag_is_set(first.dropped));
  std::lock_guard lock(mutex);
  EXPECT_EQ(earlier_dropped, (std::vector<bool>{true, true}));
  EXPECT_EQ(state_empty, (std::vector<bool>{true, true}));
}

TEST_F(MySpeechThreads, ThePreviewPublishesItsLinesAtTheirDelaysAndStopsInADelay) {
  const std::vector<ScriptedLine> lines = {{json{{"kind", "state"}, {"state", "listening"}}, 0ms},
                                           {json{{"kind", "line"}, {"id", 1}, {"source", "네"}}, 400ms},
                                           {json{{"kind", "line"}, {"id", 2}, {"source", "아니요"}}, 1000ms}};
  const base::SteadyTime began = t.clock.now();
  thread = std::thread([this, &lines, context = context()]() mutable {
    my_speech_preview_thread(*app, lines, std::move(context));
    returned.store(true);
  });
  ASSERT_TRUE(step_until([&] { return to_speak().size() == 2; }));
  EXPECT_GE(t.clock.now() - began, 400ms);
  EXPECT_LE(t.clock.now() - began, 450ms);
  ASSERT_TRUE(step_until([&] { return t.clock.now() - began >= 1000ms; }));
  stop->store(true);
  ASSERT_TRUE(step_until([&] { return returned.load(); }));
  EXPECT_EQ(to_speak().size(), 2u) << "the entry not yet due is dropped";
}

// The program's preview run plays the lines it is given, made afresh for each run, at their delays.
TEST_F(MySpeechThreads, TheProgramsPreviewRunPlaysItsPreviewLines) {
  std::atomic<int> made = 0;
  const MySpeechRuns runs = program_my_speech_runs([&made] {
    ++made;
    return std::vector<ScriptedLine>{{json{{"kind", "line"}, {"id", 1}, {"source", "네"}}, 300ms},
                                     {json{{"kind", "line"}, {"id", 2}, {"source", "아니요"}}, 300ms}};
  });
  const base::SteadyTime began = t.clock.now();
  thread = std::thread([this, &runs, context = context()]() mutable {
    runs.preview_thread(*app, std::move(context));
    returned.store(true);
  });
  ASSERT_TRUE(step_until([&] { return to_speak().size() == 2; }));
  EXPECT_GE(t.clock.now() - began, 600ms);
  EXPECT_EQ(to_speak()[1].at("source"), "아니요");
  EXPECT_EQ(made.load(), 1);
  stop->store(true);
  ASSERT_TRUE(step_until([&] { return returned.load(); }));
}

}  // namespace
}  // namespace tavro::app::assist
