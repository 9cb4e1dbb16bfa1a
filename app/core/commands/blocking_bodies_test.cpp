#include "core/commands/blocking_bodies.h"

#include <gtest/gtest.h>

#include "core/app.h"
#include "core/commands/dispatch.h"
#include "core/testing/test_app.h"
#include "settings/file.h"

namespace tavro::app::core {
namespace {

using nlohmann::json;

struct BlockingBodiesTest : ::testing::Test {
  BlockingBodiesTest() { t.make_with(settings::settings_default()); }

  Result<json> call(std::string name, json args) {
    std::optional<Result<json>> got;
    EXPECT_TRUE(
        dispatch_command(*t.app, InvokeCall{std::move(name), CallArguments{std::move(args)}, "settings",
                                            InvokeReply("test", [&](Result<json> reply) { got = std::move(reply); })}));
    t.tasks.run_all();
    if (!got) return fail(ErrorKind::Internal, "no reply");
    return std::move(*got);
  }

  // desktop_status: what both phone model commands answer here, with no live session.
  static json desktop_status(bool cellular) {
    return {{"state", "unsupported"},     {"progress", 0.0},      {"reason", ""},
            {"capable", false},           {"mode", "auto"},       {"in_use", "system"},
            {"language_supported", true}, {"cellular", cellular}, {"size_mb", 612}};
  }

  testing::TestApp t;
};

TEST_F(BlockingBodiesTest, ThePhoneAndCheckBodiesAnswerTheirFixedAnswers) {
  struct Case {
    const char* name;
    json args;
    Result<json> answer;
  };
  const Case cases[] = {
      {"selfcheck_run", json::object(), fail(ErrorKind::Unavailable, "not-offered")},
      {"phone_download", {{"what", "ko-en"}}, fail(ErrorKind::InvalidInput, "nothing to download on this device")},
      {"phone_auto_packs", json::object(), json{{"missing", json::array()}, {"speech", json::array()}}},
      {"refresh_phone_tier", json::object(), nullptr},
      {"phone_model_state", json::object(), desktop_status(false)},
      {"selfcheck_status", json::object(), json{{"running", false}, {"last", nullptr}}},
  };
  for (int round = 0; round < 2; ++round) {  // always the same
    for (const Case& c : cases) EXPECT_EQ(call(c.name, c.args), c.answer) << c.name;
  }
  EXPECT_TRUE(t.emitter.sent().empty());
}

TEST_F(BlockingBodiesTest, TheCellularChoiceIsSavedOnlyWhenItChanges) {
  const auto saves = [&] { return t.emitter.sent().size(); };
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(call("phone_model_download", json::object()), desktop_status(false));
  EXPECT_EQ(call("phone_model_download", {{"allowCellular", false}}), desktop_status(false));  // already stored
  EXPECT_EQ(saves(), 0u);
  EXPECT_FALSE(t.app->state().settings_in_force().phone_model_cellular);

  EXPECT_EQ(call("phone_model_download", {{"allowCellular", true}}), desktop_status(true));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the desktop's model is never busy nor capable";
  EXPECT_TRUE(t.app->state().settings_in_force().phone_model_cellular);
  const auto stored = settings::settings_load(t.app->state().settings_path(), std::nullopt);
  ASSERT_TRUE(stored.has_value());
  EXPECT_TRUE(stored->phone_model_cellular) << "saved to the settings file";
  EXPECT_GT(saves(), 0u);
}

}  // namespace
}  // namespace tavro::app::core
