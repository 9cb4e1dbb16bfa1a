/*
 * Calls ProgramFollowers on a test App and checks the effect where it lands: in the answer, in the
 * App's state or in hooks that write down their calls. Tests that need hooks set them on the
 * TestApp before make_with builds the App. Those hooks capture the test's locals by reference, so
 * a test can change an answer midway and compare the order of calls.
 */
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
#include "settings/record.h"

namespace tavro::app::engine_host {
namespace {

using nlohmann::json;

TEST(ProgramFollowers, PersonalMaskedIsNoneWhenOffAndAMaskedCopyWhenOn) {
  app::core::testing::TestApp t;
  ProgramFollowers followers(t.make_with(settings::settings_default()));
  const json payload = {{"kind", "line"}, {"source", "mail kim@example.com"}, {"id", 3}};
  EXPECT_EQ(followers.personal_masked(payload, false), std::nullopt);
  // Only the mail address turns into four bullets; the word before it, the other strings and the
  // numeric id stay as they were.
  EXPECT_EQ(followers.personal_masked(payload, true),
            (json{{"kind", "line"}, {"source", "mail \u2022\u2022\u2022\u2022"}, {"id", 3}}));
  // The input must stay unmasked, since a caller such as scripted_payload_send goes on using it
  // beside the masked copy.
  EXPECT_EQ(payload["source"], "mail kim@example.com");
}

// The meeting record's followers keep the App's record.
TEST(ProgramFollowers, TheMeetingRecordFollowsThePayloads) {
  app::core::testing::TestApp t;
  ProgramFollowers followers(t.make_with(settings::settings_default()));
  followers.meeting_record_start(5, "ko");
  followers.saved_notes_take_event({{"kind", "line"}, {"id", 2}, {"source", "hi"}});
  EXPECT_EQ(followers.notes_status(),
            (json{{"bilingual", false}, {"error", nullptr}, {"on", false}, {"transcript", false}}));
  // The line is found under its own id, 2, not by its position.
  EXPECT_EQ(followers.kept_lines_copy()->at(2)["source"], "hi");
  EXPECT_EQ(followers.notes_marks_json(), json::array());
  EXPECT_EQ(followers.notes_translation_for(json::object()), std::nullopt);  // saving is off
  followers.notes_record_reset();
  // After the reset the optional is still expected to hold a value, a collection without lines,
  // rather than none.
  EXPECT_TRUE(followers.kept_lines_copy()->empty());
}

TEST(ProgramFollowers, PacksUsedJoinTheHeardPacksOnce) {
  app::core::testing::TestApp t;
  app::core::App& app = t.make_with(app::settings::settings_default());
  ProgramFollowers followers(app);
  followers.packs_used_add("sports");
  followers.packs_used_add("finance");
  followers.packs_used_add("sports");
  // The second "sports" is ignored, and the packs stay in the order they were first added.
  EXPECT_EQ(app.state().heard_packs.copy(), (std::vector<std::string>{"sports", "finance"}));
}

// What the program leaves to NoFollowers answers as it does.
TEST(ProgramFollowers, TheOthersAnswerAsNoFollowers) {
  app::core::testing::TestApp t;
  ProgramFollowers followers(t.make_with(settings::settings_default()));
  NoFollowers none;
  // The expected values are asked of a real NoFollowers instead of written out. ended_card_offer
  // and usage_counting are overridden, yet must answer the same for an offer without content and
  // an App given no usage hooks.
  EXPECT_EQ(followers.ended_card_offer({.allowed = true}), none.ended_card_offer({.allowed = true}));
  EXPECT_EQ(followers.usage_counting(), none.usage_counting());
  EXPECT_FALSE(followers.usage_run_start(0).has_value());
}

TEST(ProgramFollowers, TheCardOfferMakesTheCardEvenWhenQuestionsMayNotBeAsked) {
  app::core::testing::TestApp t;
  app::core::App& app = t.make_with(settings::settings_default());
  ProgramFollowers followers(app);
  const json marks = json::array({{{"id", 1}, {"source", "Hi"}, {"target", "Hi"}}});
  // The answer is true although `allowed` is false; that shows only as "ask" false in the card
  // kept in the App's state.
  EXPECT_TRUE(followers.ended_card_offer({.marks = marks, .start_ms = 42, .notes_on = true, .allowed = false}));
  const std::optional<json> card = app::core::ended_card_get(app.state());
  ASSERT_TRUE(card.has_value());
  EXPECT_EQ(card->at("started"), 42);
  EXPECT_EQ(card->at("saved"), true);
  EXPECT_EQ(card->at("ask"), false);
  EXPECT_EQ(card->at("marks"), marks);
}

TEST(ProgramFollowers, TheUsageFollowersReachTheUsageHooks) {
  app::core::testing::TestApp t;
  std::vector<std::string> calls;
  bool counting = true;
  t.usage = {.take_event = [&](const json& event) { calls.push_back("event " + event.value("kind", "")); },
             .counting = [&] { return counting; },
             .session_end = [&] { calls.push_back("session end"); }};
  ProgramFollowers followers(t.make_with(settings::settings_default()));
  followers.usage_note_event(json{{"kind", "state"}});
  EXPECT_TRUE(followers.usage_counting());
  // The hook reads this variable by reference, so the next call must answer false: the followers
  // ask the hook each time and do not remember its answer.
  counting = false;
  EXPECT_FALSE(followers.usage_counting());
  followers.usage_session_end();
  // usage_counting leaves no entry here, since its hook only answers.
  EXPECT_EQ(calls, (std::vector<std::string>{"event state", "session end"}));
  // Runs are not counted: the usage records count language pairs.
  EXPECT_FALSE(followers.usage_run_start(1).has_value());
}

TEST(ProgramFollowers, TheRunFollowersReachTheHealthHooksInTheirOrder) {
  app::core::testing::TestApp t;
  std::vector<std::string> calls;
  t.health = {.event_record = [&](app::core::App&, const json& p) { calls.push_back("record " + p.value("kind", "")); },
              .event_note = [&](app::core::App&, const json& p) { calls.push_back("note " + p.value("kind", "")); },
              .marker_write =
                  [&](std::uint8_t mode) {
                    calls.push_back("marker " + std::to_string(mode));
                    // This 4 comes back from running_marker_write as the session, and the test
                    // hands the same number to running_marker_end below.
                    return std::uint64_t{4};
                  },
              .marker_end = [&](std::uint64_t session) { calls.push_back("end " + std::to_string(session)); }};
  ProgramFollowers followers(t.make_with(settings::settings_default()));
  EXPECT_EQ(followers.running_marker_write(2), std::optional<std::uint64_t>(4));
  followers.run_notice_note(json{{"kind", "state"}});
  followers.run_event_note(json{{"kind", "state"}});
  followers.running_marker_end(4);
  EXPECT_EQ(calls, (std::vector<std::string>{"marker 2", "record state", "note state", "end 4"}));
  // Without the hooks: no marker is kept, nothing happens.
  app::core::testing::TestApp bare;
  ProgramFollowers none(bare.make_with(settings::settings_default()));
  // Without a marker_write hook the answer is nullopt, not session 0, so a caller can tell that no
  // marker was written.
  EXPECT_EQ(none.running_marker_write(0), std::nullopt);
  none.run_notice_note(json{{"kind", "state"}});
}

}  // namespace
}  // namespace tavro::app::engine_host
