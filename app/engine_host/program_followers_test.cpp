#include "engine_host/program_followers.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/app.h"
#include "core/state/app_state.h"
#include "core/state/status_slots.h"
#include "core/testing/test_app.h"
#include "meeting/record/meeting_record.h"
#include "settings/record.h"

namespace tavro::app::engine_host {
namespace {

using nlohmann::json;

// The meeting record's followers keep the App's record.
TEST(ProgramFollowers, TheMeetingRecordFollowsThePayloads) {
  app::core::testing::TestApp t;
  app::core::App& app = t.make_with(settings::settings_default());
  ProgramFollowers followers(app);
  followers.meeting_record_start(5, "ko");
  meeting::saved_notes_take_event(app, {{"kind", "line"}, {"id", 2}, {"source", "hi"}});
  EXPECT_EQ(followers.notes_status(),
            (json{{"bilingual", false}, {"error", nullptr}, {"on", false}, {"transcript", false}}));
  EXPECT_EQ(followers.kept_lines_copy()->at(2)["source"], "hi");
  EXPECT_EQ(followers.notes_marks_json(), json::array());
  EXPECT_EQ(followers.notes_translation_for(json::object()), std::nullopt);  // saving is off
  followers.notes_record_reset();
  EXPECT_TRUE(followers.kept_lines_copy()->empty());
}

// What the program leaves to NoFollowers answers as it does.
TEST(ProgramFollowers, TheOthersAnswerAsNoFollowers) {
  app::core::testing::TestApp t;
  ProgramFollowers followers(t.make_with(settings::settings_default()));
  NoFollowers none;
  EXPECT_EQ(followers.ended_card_offer({.allowed = true}), none.ended_card_offer({.allowed = true}));
}

TEST(ProgramFollowers, TheCardOfferMakesTheCardEvenWhenQuestionsMayNotBeAsked) {
  app::core::testing::TestApp t;
  app::core::App& app = t.make_with(settings::settings_default());
  ProgramFollowers followers(app);
  const json marks = json::array({{{"id", 1}, {"source", "Hi"}, {"target", "Hi"}}});
  EXPECT_TRUE(followers.ended_card_offer({.marks = marks, .start_ms = 42, .notes_on = true, .allowed = false}));
  const std::optional<json> card = app::core::ended_card_get(app.state());
  ASSERT_TRUE(card.has_value());
  EXPECT_EQ(card->at("started"), 42);
  EXPECT_EQ(card->at("saved"), true);
  EXPECT_EQ(card->at("ask"), false);
  EXPECT_EQ(card->at("marks"), marks);
}

// The kept subtitles' followers of a meeting's start and end reach the App's viewing hooks.
TEST(ProgramFollowers, TheSubtitlesFollowersCallTheViewingHooks) {
  app::core::testing::TestApp t;
  std::vector<std::string> called;
  t.viewing.subtitles_start_at = [&](app::core::App&, std::uint64_t ms) {
    called.push_back("start " + std::to_string(ms));
  };
  t.viewing.subtitles_keeping_emit = [&](app::core::App&) { called.push_back("emit"); };
  ProgramFollowers followers(t.make_with(settings::settings_default()));
  followers.subtitles_start_at(77);
  followers.subtitles_keeping_emit();
  EXPECT_EQ(called, (std::vector<std::string>{"start 77", "emit"}));

  app::core::testing::TestApp bare;
  ProgramFollowers without(bare.make_with(settings::settings_default()));
  without.subtitles_start_at(1);
  without.subtitles_keeping_emit();
}

}  // namespace
}  // namespace tavro::app::engine_host
