#include "meeting/record/record_follower.h"

#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/app.h"
#include "core/state/app_state.h"
#include "core/state/status_slots.h"
#include "core/testing/test_app.h"
#include "meeting/record/meeting_record.h"
#include "settings/record.h"

namespace tavro::app::meeting {
namespace {

using nlohmann::json;

// RecordFollowed: an App and the meeting record's follower alone in its list of meeting followers.
struct RecordFollowed {
  explicit RecordFollowed(settings::Settings settings = settings::settings_default())
      : app(t.make_with(std::move(settings))), followers{meeting_record_follower(app)} {}

  std::size_t saving_events() const {
    std::size_t count = 0;
    for (const auto& sent : t.emitter.sent()) count += sent.event == "notes-saving" ? 1 : 0;
    return count;
  }
  core::MeetingEnded end(core::MeetingEnded ended) {
    core::meeting_followers_ended(followers, ended);
    return ended;
  }

  core::testing::TestApp t;
  core::App& app;
  core::MeetingFollowers followers;
};

// A running session starts the record; a new meeting's start empties it, a restart that carries the meeting on
// keeps it; each start announces the saving state unless it is quiet.
TEST(MeetingRecordFollower, TheRecordFollowsTheMeetingsStart) {
  RecordFollowed m;
  core::meeting_followers_started(m.followers, {.start_ms = 5, .language = "ko"});
  EXPECT_EQ(meeting_notes(m.app).copy().meeting_start, 5u);
  EXPECT_EQ(meeting_notes(m.app).copy().mine, "ko");
  saved_notes_take_event(m.app, {{"kind", "line"}, {"id", 2}, {"source", "hi"}});
  EXPECT_EQ(kept_lines_copy(m.app).at(2)["source"], "hi");
  ASSERT_EQ(notes_saving_switch(m.app, m.t.home / "notes", true, false, false), std::nullopt);
  core::meeting_followers_starting(m.followers, {.carried = true, .quiet = true});
  EXPECT_EQ(kept_lines_copy(m.app).size(), 1u);
  EXPECT_EQ(m.saving_events(), 0u);
  core::meeting_followers_starting(m.followers, {.carried = true});
  EXPECT_EQ(m.saving_events(), 1u);
  core::meeting_followers_starting(m.followers, {.quiet = true});
  EXPECT_TRUE(kept_lines_copy(m.app).empty());
  EXPECT_EQ(notes_status(m.app)["on"], false);  // the reset ends the saving of the meeting before
}

// An ended meeting offers its card with the saving state and the translated final notes; when questions may be
// asked and the card was shown, the answers quote a copy of the kept lines. Then the record starts afresh and the
// saving state is told.
TEST(MeetingRecordFollower, AnEndedMeetingOffersTheCardAndHandsTheAnswersTheKeptLines) {
  RecordFollowed m;
  saved_notes_take_event(m.app, {{"kind", "line"}, {"id", 3}, {"source", "three"}});
  saved_notes_take_event(m.app, {{"kind", "notes-translated"}, {"texts", json::array({json::array({"Hi", "안녕"})})}});
  ASSERT_EQ(notes_saving_switch(m.app, m.t.home / "notes", true, false, true), std::nullopt);
  const std::size_t told = m.saving_events();
  const json closing = {{"kind", "notes"}, {"final", true}, {"summary", {{"text", "Hi"}}}};
  const core::MeetingEnded ended =
      m.end({.meeting_ended = true, .final_notes = closing, .start_ms = 77, .card_allowed = true});
  ASSERT_TRUE(ended.answers.has_value());
  EXPECT_EQ(ended.answers->at(3)["source"], "three");
  const std::optional<json> card = core::ended_card_get(m.app.state());
  ASSERT_TRUE(card.has_value());
  EXPECT_EQ(card->at("started"), 77);
  EXPECT_EQ(card->at("saved"), true);
  EXPECT_EQ(card->at("ask"), true);
  EXPECT_EQ(card->at("translation")["notes"]["summary"]["text"], "안녕");
  EXPECT_TRUE(kept_lines_copy(m.app).empty());  // the record started afresh
  EXPECT_EQ(m.saving_events(), told + 1);       // the reset's: saving is off after it, nothing more to announce
  EXPECT_EQ(notes_status(m.app)["on"], false);
}

// The card is made even when no questions may be asked (the host cannot answer them, or the meeting was
// watched): it says so, and the answers quote nothing. A quiet end announces nothing.
TEST(MeetingRecordFollower, TheCardIsMadeEvenWhenNoQuestionsMayBeAsked) {
  for (const bool viewing : {false, true}) {
    SCOPED_TRACE(viewing);
    settings::Settings settings = settings::settings_default();
    if (viewing) settings.profile = "viewing";
    RecordFollowed m(settings);
    const json closing = {{"kind", "notes"}, {"final", true}, {"summary", {{"text", "Agreed"}}}};
    const core::MeetingEnded ended =
        m.end({.meeting_ended = true, .quiet = true, .final_notes = closing, .start_ms = 42, .card_allowed = viewing});
    EXPECT_FALSE(ended.answers.has_value());
    const std::optional<json> card = core::ended_card_get(m.app.state());
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->at("started"), 42);
    EXPECT_EQ(card->at("saved"), false);
    EXPECT_EQ(card->at("ask"), false);
    EXPECT_EQ(m.saving_events(), 0u);
  }
}

// A session that ended without ending its meeting (a stop, a restart) offers no card and keeps the record; only
// the saving state is told.
TEST(MeetingRecordFollower, WithoutAMeetingEndedOnlyTheSavingStateIsTold) {
  RecordFollowed m;
  saved_notes_take_event(m.app, {{"kind", "line"}, {"id", 1}, {"source", "one"}});
  ASSERT_EQ(notes_saving_switch(m.app, m.t.home / "notes", true, false, false), std::nullopt);
  const std::size_t told = m.saving_events();
  EXPECT_FALSE(m.end({.card_allowed = true}).answers.has_value());
  EXPECT_FALSE(core::ended_card_get(m.app.state()).has_value());
  EXPECT_EQ(kept_lines_copy(m.app).size(), 1u);
  EXPECT_EQ(m.saving_events(), told + 1);
  // With nothing to show, an ended meeting leaves no card either.
  RecordFollowed empty;
  EXPECT_FALSE(empty.end({.meeting_ended = true, .card_allowed = true}).answers.has_value());
  EXPECT_FALSE(core::ended_card_get(empty.app.state()).has_value());
}

// The freed meeting's card takes no more questions; a card of another meeting keeps them.
TEST(MeetingRecordFollower, AFreedMeetingsCardTakesNoMoreQuestions) {
  RecordFollowed m;
  core::ended_card_set(m.app.state(), json{{"started", 5U}, {"ask", true}});
  core::meeting_followers_freed(m.followers, 6);
  EXPECT_EQ(core::ended_card_get(m.app.state())->at("ask"), true);
  core::meeting_followers_freed(m.followers, 5);
  EXPECT_EQ(core::ended_card_get(m.app.state())->at("ask"), false);
}

}  // namespace
}  // namespace tavro::app::meeting
