#include "core/commands/command_bodies.h"

#include <chrono>
#include <optional>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/channel.h"
#include "core/app.h"
#include "core/state/app_state.h"
#include "core/testing/fake_preview.h"
#include "core/testing/queued.h"
#include "core/testing/test_app.h"
#include "engine/controls.h"
#include "speech/testing/fake_speech_output.h"

namespace tavro::app::core {
namespace {

using nlohmann::json;
using ::testing::IsEmpty;

// A fixture whose slot holds a running session's controls when the test asks for one.
class MeetingBodiesTest : public ::testing::Test {
 protected:
  void running() {
    auto [commands, received] = base::unbounded_channel<engine::Command>();
    receiver.emplace(std::move(received));
    state().engine.cells().controls->replace(
        engine::Controls{.commands = commands, .paused = engine::make_flag(false)});
  }
  std::vector<engine::Command> sent() { return testing::queued(receiver); }
  std::vector<json> engine_payloads() {
    std::vector<json> out;
    for (const auto& sent : t.emitter.sent()) {
      if (sent.event == "engine") out.push_back(sent.payload);
    }
    return out;
  }
  AppState& state() { return app.state(); }

  testing::TestApp t;
  App& app = t.make_with(settings::settings_default());
  testing::FakePreview preview;
  std::optional<base::Receiver<engine::Command>> receiver;
};

TEST_F(MeetingBodiesTest, AQuestionWithoutASessionIsAnsweredUnavailableAtOnce) {
  ASSERT_EQ(ask_command(app, state(), 7, " \u3000 When do we meet?\n", preview), Result<json>(json(nullptr)));
  EXPECT_EQ(engine_payloads(),
            (std::vector<json>{
                {{"kind", "answer"}, {"id", 7}, {"question", "When do we meet?"}, {"outcome", "unavailable"}}}));
}

TEST_F(MeetingBodiesTest, ABlankQuestionDoesNothingWithOrWithoutASession) {
  ASSERT_TRUE(ask_command(app, state(), 7, " \t\u00a0", preview));
  running();
  ASSERT_TRUE(ask_command(app, state(), 8, "", preview));
  preview.enabled = true;
  ASSERT_TRUE(ask_command(app, state(), 9, "  ", preview));
  EXPECT_THAT(engine_payloads(), IsEmpty());
  EXPECT_THAT(sent(), IsEmpty());
  EXPECT_THAT(preview.later, IsEmpty());
}

TEST_F(MeetingBodiesTest, AQuestionReachesTheSessionTrimmed) {
  running();
  ASSERT_TRUE(ask_command(app, state(), 12, "  budget?  ", preview));
  std::vector<engine::Command> commands = sent();
  ASSERT_EQ(commands.size(), 1u);
  const auto* ask = std::get_if<engine::Command::Ask>(&commands[0].value);
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->text, "budget?");
  EXPECT_EQ(ask->question_id, 12u);
  EXPECT_THAT(engine_payloads(), IsEmpty());
}

TEST_F(MeetingBodiesTest, PreviewAnswersLaterAndAsksNoSession) {
  running();
  preview.enabled = true;
  preview.last_line = 305;
  ASSERT_TRUE(ask_command(app, state(), 3, " budget ", preview));
  EXPECT_THAT(engine_payloads(), IsEmpty());  // not at once
  EXPECT_EQ(preview.later, (std::vector<json>{{{"kind", "answer"}, {"id", 3}, {"question", "budget"}, {"last", 305}}}));
  EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(MeetingBodiesTest, RecallSpansAreClampedBeforeTheSession) {
  running();
  for (std::uint32_t seconds : {0u, 5u, 10u, 30u, 120u, 500u}) {
    ASSERT_TRUE(recall_command(app, state(), seconds, preview));
  }
  std::vector<std::int64_t> spans;
  for (const engine::Command& command : sent()) {
    const auto* recall = std::get_if<engine::Command::Recall>(&command.value);
    ASSERT_NE(recall, nullptr);
    spans.push_back(recall->span.count());
  }
  EXPECT_EQ(spans, (std::vector<std::int64_t>{10, 10, 10, 30, 120, 120}));
}

TEST_F(MeetingBodiesTest, RecallWithoutASessionDoesNothingAndPreviewShowsItsSummary) {
  ASSERT_EQ(recall_command(app, state(), 30, preview), Result<json>(json(nullptr)));
  EXPECT_THAT(engine_payloads(), IsEmpty());
  preview.enabled = true;
  ASSERT_TRUE(recall_command(app, state(), 30, preview));
  EXPECT_EQ(engine_payloads(), (std::vector<json>{{{"kind", "recall"}, {"last", nullptr}}}));
}

TEST_F(MeetingBodiesTest, PlayAloudReachesARunningSpeechQueueOnly) {
  ASSERT_EQ(play_aloud_command(state()), Result<json>(json(nullptr)));
  auto output = std::make_shared<speech::testing::FakeSpeechOutput>();
  state().engine.cells().speech_output->replace(output);
  ASSERT_EQ(play_aloud_command(state()), Result<json>(json(nullptr)));
  EXPECT_EQ(output->play_aloud_calls.load(), 1u);
}

}  // namespace
}  // namespace tavro::app::core
