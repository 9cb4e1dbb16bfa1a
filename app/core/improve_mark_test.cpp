#include "core/improve_mark.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/commands/dispatch.h"
#include "core/testing/held_host.h"
#include "core/testing/test_app.h"

namespace tavro::app::core {
namespace {

ImproveRequest request(std::optional<std::string> correction = std::nullopt) {
  return {.source = "회의는 세 시에",
          .translation = "The meeting is at two",
          .source_language = "ko",
          .target_language = "en",
          .correction = std::move(correction)};
}

settings::Settings with_improve(bool on) {
  settings::Settings s = settings::settings_default();
  s.improve = on;
  return s;
}

TEST(ImproveMark, AMarkIsKeptWithItsModelAndThePagesAreToldTheCount) {
  testing::TestApp t;
  App& app = t.make_with(with_improve(true));
  EXPECT_EQ(improve_mark(app, request("The meeting is at three")), 1u);
  ImproveRequest other = request();
  other.translation = "Meeting at two";
  EXPECT_EQ(improve_mark(app, std::move(other)), 2u);
  const std::vector<Candidate> held = candidates_snapshot(app.state().contributions);
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[0], (Candidate{.source = "회의는 세 시에",
                                .translation = "The meeting is at two",
                                .source_language = "ko",
                                .target_language = "en",
                                .correction = "The meeting is at three",
                                .model_id = "base"}));
  EXPECT_EQ(held[1].correction, std::nullopt);
  EXPECT_THAT(t.emitter.sent(), ::testing::ElementsAre(testing::FakeEmitter::Sent{"*", "improve", 1},
                                                       testing::FakeEmitter::Sent{"*", "improve", 2}));
}

TEST(ImproveMark, WithImproveOffNothingIsKeptAndTheWaitingLinesGo) {
  testing::TestApp t;
  App& app = t.make_with(with_improve(true));
  EXPECT_EQ(improve_mark(app, request()), 1u);
  app.state().settings.replace(with_improve(false));
  EXPECT_EQ(improve_mark(app, request()), 0u);
  EXPECT_EQ(candidates_count(app.state().contributions), 0u);
  EXPECT_EQ(t.emitter.sent().back(), (testing::FakeEmitter::Sent{"*", "improve", 0}));
}

TEST(ImproveMark, EverySavedChangeThatLeavesImproveOffEmptiesTheWaitingLines) {
  testing::TestApp t;
  App& app = t.make_with(with_improve(true));
  EXPECT_EQ(improve_mark(app, request()), 1u);
  ASSERT_TRUE(testing::command_reply(app, "save_settings", {{"patch", {{"caption_size", 40}}}}, "settings"));
  EXPECT_EQ(candidates_count(app.state().contributions), 1u);
  ASSERT_TRUE(testing::command_reply(app, "save_settings", {{"patch", {{"improve", false}}}}, "settings"));
  EXPECT_EQ(candidates_count(app.state().contributions), 0u);
  // Marked while off (the store empties anyway), then a change that keeps it off.
  EXPECT_EQ(improve_mark(app, request()), 0u);
  ASSERT_TRUE(testing::command_reply(app, "save_settings", {{"patch", {{"caption_size", 42}}}}, "settings"));
  EXPECT_EQ(candidates_count(app.state().contributions), 0u);
}

TEST(ImproveMark, TheModelIdFollowsTheLiveEnginesModelKind) {
  struct Case {
    bool alive;
    std::uint8_t kind;
    const char* id;
  };
  for (const Case& c : {Case{false, kModelTavro, "base"}, Case{true, kModelTavro, "tavro"},
                        Case{true, kModelBase, "base"}, Case{true, kModelNone, "base"}}) {
    testing::TestApp t;
    App& app = t.make_with(with_improve(true));
    app.state().engine.model_kind_set(c.kind);
    std::optional<testing::HeldHost> host;
    if (c.alive) host.emplace(app.state().engine);
    EXPECT_EQ(improve_model_id(app), c.id) << c.alive << int(c.kind);
  }
}

}  // namespace
}  // namespace tavro::app::core
