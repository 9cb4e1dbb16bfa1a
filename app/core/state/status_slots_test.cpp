#include "core/state/status_slots.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/app.h"
#include "core/state/app_state.h"
#include "core/state_steps.h"
#include "core/testing/test_app.h"
#include "core/window_actions/window_open.h"
#include "settings/record.h"

namespace tavro::app::core {
namespace {

using testing::TestApp;

struct StatusSlotsTest : ::testing::Test {
  StatusSlotsTest() : app(t.make_with(settings::settings_default())) {}
  TestApp t;
  App& app;
};

TEST_F(StatusSlotsTest, EndedAskClosesOnlyForTheCardsOwnSession) {
  EXPECT_FALSE(ended_card_get(app.state()).has_value());
  ended_card_hint_off(app.state());  // no card: stays empty
  EXPECT_FALSE(ended_card_get(app.state()).has_value());

  ended_card_set(app.state(), nlohmann::json{{"started", 7U}, {"ask", true}, {"hint", true}});
  ended_ask_close(app, 8);
  EXPECT_EQ(ended_card_get(app.state())->at("ask"), true);
  EXPECT_TRUE(t.emitter.sent().empty());

  ended_ask_close(app, 7);  // no ended window: the card changes, nothing is told
  EXPECT_EQ(ended_card_get(app.state())->at("ask"), false);
  EXPECT_TRUE(t.emitter.sent().empty());

  ended_card_hint_off(app.state());
  EXPECT_EQ(ended_card_get(app.state())->at("hint"), false);
  ended_card_clear(app);
  EXPECT_FALSE(ended_card_get(app.state()).has_value());
}

TEST_F(StatusSlotsTest, EndedAskTellsTheOpenEndedWindow) {
  ASSERT_TRUE(create_with(app, "ended", true, {}));
  ended_card_set(app.state(), nlohmann::json{{"started", 3U}, {"ask", true}});
  const std::size_t before = t.emitter.sent().size();
  ended_ask_close(app, 3);
  const auto sent = t.emitter.sent();
  ASSERT_EQ(sent.size(), before + 1);
  EXPECT_EQ(sent.back(), (testing::FakeEmitter::Sent{"ended", "ended-ask", nlohmann::json{{"open", false}}}));
}

}  // namespace
}  // namespace tavro::app::core
