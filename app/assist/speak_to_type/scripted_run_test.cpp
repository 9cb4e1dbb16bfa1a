// The scripted run of the test seam: the script's timed engine events as records at their times on the clock,
// then SessionEnded once stopped; a script that does not read fails the run with the reader's text.
#include "assist/speak_to_type/scripted_run.h"

#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"

namespace tavro::app::assist {
namespace {

using core::SpeakToTypeMessage;
using nlohmann::json;
using namespace std::chrono_literals;

struct Replay {
  explicit Replay(std::string script) {
    std::ofstream(folder.path() / "run.jsonl") << script;
    auto [tx, rx] = base::unbounded_channel<SpeakToTypeMessage>();
    received = std::move(rx);
    run.sender = std::move(tx);
    run.generation = 7;
    thread = std::thread([this] {
      scripted_run(clock, folder.path() / "run.jsonl", run);
      ended.store(true);
    });
  }
  ~Replay() { finish(); }
  // finish: the run stopped, the clock moving until it has ended.
  void finish() {
    run.stop->store(true);
    while (!ended.load() && clock.step(50ms, [&] { return ended.load(); })) {
    }
    if (thread.joinable()) thread.join();
  }
  // next: the next message, the clock moving as the run waits.
  SpeakToTypeMessage next() {
    for (;;) {
      if (auto message = received.try_recv()) return std::move(*message);
      (void)clock.step(50ms, [&] { return received.size() > 0; });
    }
  }

  base::testing::TempFolder folder{"tavro-assist-run"};
  base::ManualClock clock;
  base::Receiver<SpeakToTypeMessage> received;
  SpeakToTypeRun run;
  std::atomic<bool> ended{false};
  std::thread thread;
};

TEST(ScriptedRun, TheTimedEventsComeAsRecordsAtTheirTimesThenTheEndOnceStopped) {
  Replay replay(
      "{\"after_ms\": 0, \"event\": {\"kind\": \"state\", \"state\": \"listening\"}}\n"
      "{\"after_ms\": 0, \"emit\": \"subtitles-keeping\", \"payload\": {}}\n"
      "{\"after_ms\": 800, \"event\": {\"kind\": \"draft\", \"id\": 1, \"source\": \"안녕\", \"target\": \"Hi\"}}\n");
  const base::SteadyTime start = replay.clock.now();
  auto first = replay.next();
  auto* listening = std::get_if<SpeakToTypeMessage::EngineRecord>(&first.value);
  ASSERT_NE(listening, nullptr);
  EXPECT_EQ(listening->generation, 7u);
  EXPECT_EQ(listening->record["kind"], "state");
  EXPECT_EQ(listening->record["state"], "listening");
  auto second = replay.next();
  auto* draft = std::get_if<SpeakToTypeMessage::EngineRecord>(&second.value);
  ASSERT_NE(draft, nullptr);
  EXPECT_EQ(draft->record["kind"], "draft");
  EXPECT_EQ(draft->record["target"], "Hi");
  EXPECT_EQ(replay.clock.now() - start, 800ms);
  replay.finish();
  auto last = replay.received.try_recv();
  ASSERT_TRUE(last);
  ASSERT_TRUE(std::holds_alternative<SpeakToTypeMessage::SessionEnded>(last->value));
  EXPECT_EQ(std::get<SpeakToTypeMessage::SessionEnded>(last->value).generation, 7u);
}

TEST(ScriptedRun, AScriptThatDoesNotReadFailsTheRunWithTheReadersText) {
  Replay replay("{\"after_ms\": 0, \"event\": {\"kind\": \"no such kind\"}}\n");
  auto first = replay.next();
  auto* failed = std::get_if<SpeakToTypeMessage::EngineRecord>(&first.value);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->record["state"], "failed");
  EXPECT_FALSE(failed->record.contains("code"));  // shown as "engine"
  EXPECT_EQ(failed->record["error"].get<std::string>().rfind("test session line 1: ", 0), 0u);
}

}  // namespace
}  // namespace tavro::app::assist
