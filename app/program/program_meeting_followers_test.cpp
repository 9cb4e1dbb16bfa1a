#include "program/program_meeting_followers.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "context/glossary/pack_choice.h"
#include "core/app.h"
#include "core/state/app_state.h"
#include "core/testing/test_app.h"
#include "meeting/record/meeting_record.h"
#include "settings/record.h"
#include "viewing/subtitles/subtitle_keeping.h"

namespace tavro::app::program {
namespace {

using ::testing::ElementsAre;

// The order each moment reaches them in: the nearby share's gate before the meeting record at the start, the
// record before the kept subtitles and my speech once the session runs, and at the end the record's card before
// the kept subtitles and the end of the meeting's corrections; the heard packs go at every start.
TEST(ProgramMeetingFollowers, HoldEveryFeaturesFollowerInItsOrder) {
  core::testing::TestApp t;
  core::App& app = t.make_with(settings::settings_default());
  std::vector<std::string> names;
  for (const core::MeetingFollower& follower : program_meeting_followers(app)) names.push_back(follower.name);
  EXPECT_THAT(names, ElementsAre("nearby_room", "meeting_record", "subtitles", "my_speech", "material", "heard_packs"));
}

// A meeting run through the program's list keeps its record and its subtitles' start, and leaves them afresh at
// its end.
TEST(ProgramMeetingFollowers, AMeetingsMomentsReachTheRecordAndTheSubtitles) {
  core::testing::TestApp t;
  core::App& app = t.make_with(settings::settings_default());
  core::MeetingFollowers followers = program_meeting_followers(app);
  core::meeting_followers_starting(followers, {});
  core::meeting_followers_started(followers, {.start_ms = 9, .language = "ko"});
  EXPECT_EQ(meeting::meeting_notes(app).copy().meeting_start, 9u);
  EXPECT_EQ(viewing::live_subtitles(app).copy().start, 9u);
  meeting::saved_notes_take_event(app, {{"kind", "line"}, {"id", 1}, {"source", "one"}});
  core::meeting_followers_stopping(followers);
  core::MeetingEnded ended{.meeting_ended = true, .start_ms = 9};
  core::meeting_followers_ended(followers, ended);
  EXPECT_TRUE(meeting::kept_lines_copy(app).empty());
  EXPECT_EQ(viewing::live_subtitles(app).copy().start, std::nullopt);
  core::meeting_followers_freed(followers, 9);
}

// A host that starts through the program's list starts its session with no heard packs.
TEST(ProgramMeetingFollowers, ANewSessionStartsWithNoHeardPacks) {
  core::testing::TestApp t;
  core::App& app = t.make_with(settings::settings_default());
  context::heard_packs(app).replace({"finance"});
  core::MeetingFollowers followers = program_meeting_followers(app);
  core::meeting_followers_starting(followers, {.carried = true});
  EXPECT_TRUE(context::heard_packs(app).copy().empty()) << "the last session's packs are not this one's";
}

}  // namespace
}  // namespace tavro::app::program
