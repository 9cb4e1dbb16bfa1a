#include "engine_host/program_followers.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/app.h"
#include "core/state/app_state.h"
#include "core/testing/test_app.h"
#include "settings/record.h"

namespace tavro::app::engine_host {
namespace {

using nlohmann::json;

TEST(ProgramFollowers, PersonalMaskedIsNoneWhenOffAndAMaskedCopyWhenOn) {
  ProgramFollowers followers;
  const json payload = {{"kind", "line"}, {"source", "mail kim@example.com"}, {"id", 3}};
  EXPECT_EQ(followers.personal_masked(payload, false), std::nullopt);
  EXPECT_EQ(followers.personal_masked(payload, true),
            (json{{"kind", "line"}, {"source", "mail \u2022\u2022\u2022\u2022"}, {"id", 3}}));
  EXPECT_EQ(payload["source"], "mail kim@example.com");
}

TEST(ProgramFollowers, PacksUsedJoinTheHeardPacksOnceAndNeedAnApp) {
  app::testing::TestApp t;
  app::App& app = t.make_with(app::settings::settings_default());
  ProgramFollowers followers(app);
  followers.packs_used_add("sports");
  followers.packs_used_add("finance");
  followers.packs_used_add("sports");
  EXPECT_EQ(app.state().heard_packs.copy(), (std::vector<std::string>{"sports", "finance"}));
  ProgramFollowers without;
  without.packs_used_add("it");  // nothing to keep it in: nothing happens
  EXPECT_EQ(app.state().heard_packs.copy().size(), 2u);
}

// The features not built yet answer as NoFollowers does.
TEST(ProgramFollowers, TheOthersAnswerAsNoFollowers) {
  ProgramFollowers followers;
  NoFollowers none;
  EXPECT_EQ(followers.notes_status(), none.notes_status());
  EXPECT_EQ(followers.notes_marks_json(), none.notes_marks_json());
  EXPECT_EQ(followers.notes_translation_for(json::object()), none.notes_translation_for(json::object()));
  EXPECT_EQ(followers.ended_card_offer({.allowed = true}), none.ended_card_offer({.allowed = true}));
  EXPECT_EQ(followers.kept_lines_copy(), none.kept_lines_copy());
  EXPECT_EQ(followers.usage_counting(), none.usage_counting());
  EXPECT_FALSE(followers.usage_run_start(0).has_value());
}

}  // namespace
}  // namespace tavro::app::engine_host
