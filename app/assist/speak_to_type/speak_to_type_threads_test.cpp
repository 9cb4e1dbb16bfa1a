// Speak to type's run bodies over the test sessions and the manual clock: the records that go to the worker,
// the Controls slot emptied before SessionEnded, a stop within one wait, a session that ends by itself, and
// the preview's lines at their delays.
#include "assist/speak_to_type/speak_to_type_threads.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "engine_host/testing/fake_sessions.h"

namespace tavro::app::assist {
namespace {

using core::SpeakToTypeMessage;
using engine::Event;
using nlohmann::json;
using namespace std::chrono_literals;

// A run of generation 9 in the polite tone, its messages read on the worker's end, its time on the manual clock.
class SpeakToTypeThreads : public ::testing::Test {
 protected:
  SpeakToTypeThreads() {
    auto [tx, rx] = base::unbounded_channel<SpeakToTypeMessage>();
    received = std::move(rx);
    run.sender = std::move(tx);
    run.generation = 9;
    run.polite = true;
  }
  ~SpeakToTypeThreads() override {
    run.stop->store(true);
    if (thread.joinable()) thread.join();
  }

  void start_live() {
    thread = std::thread([this, run = run] {
      speak_to_type_engine_thread(clock, sessions.starter(), engine::SessionConfig{}, run);
      ended.store(true);
    });
  }

  // next: the next message, stepping the clock while none has come (a run that sends nothing fails the test
  // once the clock stood still for the step's long real-time limit).
  SpeakToTypeMessage next() {
    for (;;) {
      if (auto got = received.try_recv()) return std::move(*got);
      if (!clock.step(50ms, [&] { return received.size() > 0; }) && received.size() == 0) {
        ADD_FAILURE() << "the run sent nothing more";
        return {SpeakToTypeMessage::SessionEnded{0}};
      }
    }
  }

  base::ManualClock clock;
  engine_host::testing::FakeSessions sessions;
  SpeakToTypeRun run;
  base::Receiver<SpeakToTypeMessage> received;
  std::thread thread;
  std::atomic<bool> ended{false};
};

json record_of(const SpeakToTypeMessage& message) {
  const auto* record = std::get_if<SpeakToTypeMessage::EngineRecord>(&message.value);
  return record ? record->record : json("not a record");
}

TEST_F(SpeakToTypeThreads, KeptEventsGoToTheWorkerAndAStopEndsWithinOneWaitAfterTheSlotEmptied) {
  start_live();
  auto& session = sessions.await_session(0);
  EXPECT_TRUE(session.config.polite) << "the run's tone";
  for (int i = 0; i < 30'000 && !run.controls->copy(); ++i) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(run.controls->copy()) << "the worker can steer the session";

  (void)session.events.send(Event{Event::Partial{.id = 1, .source = "안녕"}});
  (void)session.events.send(Event{Event::Timing{.id = 1}});  // not for a speaking user
  (void)session.events.send(Event{Event::Line{.id = 1, .source = "안녕하세요", .target = "Hello"}});
  const json partial = record_of(next());
  EXPECT_EQ(partial["kind"], "partial");
  EXPECT_EQ(partial["mine"], true);
  const json line = record_of(next());
  EXPECT_EQ(line["kind"], "line");
  EXPECT_EQ(line["target"], "Hello");

  clock.await_waiters(1);
  const base::SteadyTime stopped_at = clock.now();
  run.stop->store(true);
  const SpeakToTypeMessage last = next();
  ASSERT_TRUE(std::holds_alternative<SpeakToTypeMessage::SessionEnded>(last.value));
  EXPECT_EQ(std::get<SpeakToTypeMessage::SessionEnded>(last.value).generation, 9u);
  EXPECT_FALSE(run.controls->copy()) << "emptied before the end was sent";
  EXPECT_LE(clock.now() - stopped_at, 100ms);
  thread.join();
  EXPECT_TRUE(engine::flag_is_set(session.dropped));
  EXPECT_TRUE(received.size() == 0);
}

TEST_F(SpeakToTypeThreads, ASessionThatEndsByItselfEndsTheRun) {
  start_live();
  auto& session = sessions.await_session(0);
  session.events.reset();
  const SpeakToTypeMessage last = next();
  ASSERT_TRUE(std::holds_alternative<SpeakToTypeMessage::SessionEnded>(last.value));
  thread.join();
  EXPECT_FALSE(run.controls->copy());
  EXPECT_FALSE(run.stop->load()) << "nobody stopped it";
}

TEST_F(SpeakToTypeThreads, ASessionThatDoesNotStartFailsTheRunAndEndsIt) {
  sessions.refuse = "no microphone";
  start_live();
  const json failed = record_of(next());
  EXPECT_EQ(failed, (json{{"kind", "state"}, {"state", "failed"}, {"error", "no microphone"}}));
  EXPECT_TRUE(std::holds_alternative<SpeakToTypeMessage::SessionEnded>(next().value));
}

TEST_F(SpeakToTypeThreads, AWorkerThatHasGoneDropsWhatTheRunSends) {
  start_live();
  auto& session = sessions.await_session(0);
  received.reset();  // the worker's end is gone
  (void)session.events.send(Event{Event::Discard{.id = 3}});
  session.events.reset();
  thread.join();  // the sends to nobody did not stop it from ending
  EXPECT_TRUE(ended.load());
}

TEST_F(SpeakToTypeThreads, ThePreviewSendsItsLinesAtTheirDelaysAndAStopInADelaySendsNoMore) {
  const std::vector<ScriptedLine> lines = {{json{{"kind", "partial"}, {"id", 1}}, 300ms},
                                           {json{{"kind", "line"}, {"id", 1}}, 700ms},
                                           {json{{"kind", "line"}, {"id", 2}}, 2000ms}};
  const base::SteadyTime start = clock.now();
  thread = std::thread([this, &lines, run = run] { speak_to_type_preview_thread(clock, lines, run); });
  // Each step moves at most 50 ms: an entry is read within one step of its time.
  EXPECT_EQ(record_of(next())["kind"], "partial");
  EXPECT_GE(clock.now() - start, 300ms);
  EXPECT_LE(clock.now() - start, 350ms);
  EXPECT_EQ(record_of(next())["kind"], "line");
  EXPECT_GE(clock.now() - start, 1000ms);
  EXPECT_LE(clock.now() - start, 1050ms);
  // Half way through the third delay the run is stopped: no third line, only the end.
  while (clock.now() - start < 2000ms) (void)clock.step(50ms);
  run.stop->store(true);
  const SpeakToTypeMessage last = next();
  ASSERT_TRUE(std::holds_alternative<SpeakToTypeMessage::SessionEnded>(last.value));
  EXPECT_LE(clock.now() - start, 2100ms);
  thread.join();
  EXPECT_TRUE(received.size() == 0);
  EXPECT_FALSE(run.controls->copy());
}

}  // namespace
}  // namespace tavro::app::assist
