#include "core/commands/shell_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/commands/dispatch.h"
#include "core/rules/report_safe_text.h"
#include "core/testing/test_app.h"

namespace tavro::app::core {
namespace {

using nlohmann::json;
using testing::TestApp;

struct ShellCommandsTest : ::testing::Test {
  ShellCommandsTest() {
    t.stop_listening = [this](App&) { ++stops; };
    t.make_with(settings::settings_default());
  }

  Result<json> call(std::string name, json args = json::object()) {
    std::optional<Result<json>> got;
    EXPECT_TRUE(dispatch_command(*t.app, InvokeCall{std::move(name), CallArguments{std::move(args)}, "captions",
                                                    InvokeReply("test", [&](Result<json> r) { got = std::move(r); })}));
    if (!got) return fail(ErrorKind::Internal, "no reply");
    return std::move(*got);
  }

  TestApp t;
  int stops = 0;
};

TEST_F(ShellCommandsTest, HapticAnswersNullWhateverItIsGiven) {
  for (const json& args : {json::object(), json{{"pattern", "long"}, {"times", 3}}}) {
    const auto reply = call("haptic", args);
    ASSERT_TRUE(reply) << reply.error().message;
    EXPECT_EQ(*reply, nullptr);
  }
  EXPECT_TRUE(t.opener.opened().empty());
  EXPECT_EQ(stops, 0);
}

TEST_F(ShellCommandsTest, TheKeyboardIsOnPhonesOnlyEveryTime) {
  for (int round = 0; round < 2; ++round) {
    const auto reply = call("open_keyboard_settings");
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().message, "the Tavro keyboard is on phones only");
  }
}

TEST_F(ShellCommandsTest, ThisSystemHasNoSpeechSettingsPage) {
  const auto reply = call("open_speech_settings");
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().message, "this system has no speech settings page");
  EXPECT_TRUE(t.opener.opened().empty());
}

TEST_F(ShellCommandsTest, HelpOpensTheHelpPageAndAFailureIsDropped) {
  ASSERT_TRUE(call("open_help"));
  t.opener.refuse(true);
  const auto refused = call("open_help");
  ASSERT_TRUE(refused) << refused.error().message;
  EXPECT_EQ(*refused, nullptr);
  EXPECT_EQ(t.opener.opened(), (std::vector<std::string>{"https://tavro.app/help", "https://tavro.app/help"}));
}

TEST_F(ShellCommandsTest, HideCaptionsWithoutASampleStopsTheCaptions) {
  const auto reply = call("hide_captions");
  ASSERT_TRUE(reply) << reply.error().message;
  EXPECT_EQ(*reply, nullptr);
  EXPECT_EQ(stops, 1);
}

TEST(ReportSafeText, OnlyShortPlainTexts) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", false},
      {std::string(32, 'a'), true},
      {std::string(33, 'a'), false},
      {"Tavro 1.4.2 (build 77)", true},
      {"en_US:ko-KR+x", true},
      {"C:/Users/me", false},
      {"me@example.org", false},
      {"caf\xc3\xa9", false},
      {"tab\there", false},
      {"line\nbreak", false},
      {std::string("nul\0x", 5), false},
  };
  for (const auto& [text, safe] : cases) EXPECT_EQ(report_safe_text(text), safe) << text;
}

}  // namespace
}  // namespace tavro::app::core
