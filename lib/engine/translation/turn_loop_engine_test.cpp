// The turn loop's engine: a restart after the second failed request in a row, and warm-up failures, which
// the engine's own state tells apart (a hiccup of a running engine, or an engine that is gone).
#include <signal.h>

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/testing/turn_loop_fixture.h"
#include "engine/translation/translation_turns.h"
#include "engine/translation_restart/translation_health.h"

namespace tavro::engine {
namespace {

using testing::finished;
using testing::kSentence;
using testing::TranslationWorkerTest;
using translate::testing::reply;

// A restart: the second failed request in a row restarts the engine; the lines that come while it restarts
// are not sent to it, and once it is back the next line is translated again.
TEST_F(TranslationWorkerTest, TwoFailedRequestsRestartTheEngineAndTheRestartedOneTranslatesAgain) {
  folder.script({{"chat", {{"status", 500}, {"body", "broken"}}}});
  restartable();
  start();
  hand_translator();
  send(Command::Line{finished(1, "One.")});
  send(Command::Line{finished(2, "Two.")});
  send(Command::Line{finished(3, "Three.")});
  const std::vector<Event> seen = lines_until(3);
  const auto lines = only<Event::Line>(seen);
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_TRUE(lines[0].error && lines[1].error && lines[2].error);
  EXPECT_THAT(*lines[0].error, ::testing::Not(::testing::HasSubstr(kLineRestartingText)));  // only counted
  EXPECT_EQ(*lines[1].error, std::string(kLineRestartingText) + ": " + *lines[0].error);
  EXPECT_EQ(*lines[2].error, kLineRestartingText);
  const auto restarting = notices<Notice::TranslationRestarting>(seen);
  ASSERT_EQ(restarting.size(), 1u);
  EXPECT_EQ(restarting[0].reason, std::string(kNotAnsweringPrefix) + *lines[0].error);
  EXPECT_EQ(line_requests().size(), 2u);  // the third line never reached the engine

  restarted.script({{"replies", nlohmann::json::array({reply({kSentence + "Four."}, {"넷."})})}});
  release_restart();
  (void)until_notice<Notice::TranslationRestored>();
  send(Command::Line{finished(4, "Four.")});
  const auto after = only<Event::Line>(until<Event::Line>());
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].target, "넷.");
  EXPECT_FALSE(after[0].error.has_value());
  EXPECT_EQ(line_requests().size(), 2u);  // the failed engine was asked nothing more
}

// Warm-up failures: the engine's own state tells a hiccup from a broken engine.
TEST_F(TranslationWorkerTest, AWarmUpRefusedByARunningEngineStillMakesTheTranslatorReady) {
  replies({reply({kSentence + std::string(kWarmUpLine)}, {"busy"}, 500), reply({kSentence + "One."}, {"하나."})});
  restartable();
  start();
  hand_translator();
  send(Command::Line{finished(1, "One.")});
  const std::vector<Event> seen = until<Event::Line>();
  EXPECT_EQ(notices<Notice::TranslationReady>(seen).size(), 1u);
  EXPECT_TRUE(notices<Notice::TranslationRestarting>(seen).empty());
  const auto lines = only<Event::Line>(seen);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].target, "하나.");
  EXPECT_FALSE(lines[0].error.has_value());
  EXPECT_EQ(line_requests().size(), 1u);
}

TEST_F(TranslationWorkerTest, AWarmUpOnABrokenEngineRestartsItAndTheRestartAnnouncesTheTranslator) {
  restartable();
  translate::Translator translator = make();
  const int pid = folder.record("start.json")["pid"].get<int>();
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  ASSERT_TRUE(translate::testing::process_gone(pid));
  start();
  hand_translator(std::move(translator));
  send(Command::Line{finished(1, "One.")});
  const std::vector<Event> seen = until<Event::Line>();
  EXPECT_EQ(notices<Notice::TranslationWarming>(seen).size(), 1u);
  EXPECT_TRUE(notices<Notice::TranslationReady>(seen).empty());  // not ready until the engine is back
  const auto restarting = notices<Notice::TranslationRestarting>(seen);
  ASSERT_EQ(restarting.size(), 1u);
  EXPECT_THAT(restarting[0].reason, ::testing::HasSubstr("exited"));
  const auto lines = only<Event::Line>(seen);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].error, std::string(kLineRestartingText));

  restarted.script({{"replies", nlohmann::json::array({reply({kSentence + "Two."}, {"둘."})})}});
  release_restart();
  const std::vector<Event> back = until_notice<Notice::TranslationReady>();
  EXPECT_EQ(notices<Notice::TranslationRestored>(back).size(), 1u);  // restored first, then ready
  send(Command::Line{finished(2, "Two.")});
  const auto after = only<Event::Line>(until<Event::Line>());
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].target, "둘.");
}

}  // namespace
}  // namespace tavro::engine
