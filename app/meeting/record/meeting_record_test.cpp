/*
 * Tests the record through its App-level functions, with a temporary home and a clock set by hand.
 * One test replays a recorded meeting against golden files; the others check the copies handed
 * out, the "notes-saving" events, a failed write, settings changes and events racing the saving
 * switch. Where marks are needed they are put straight into the record under its lock, so these
 * tests do not depend on the mark commands.
 */
#include "meeting/record/meeting_record.h"

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "core/app.h"
#include "core/testing/test_app.h"
#include "meeting/saved_notes/notes_file.h"
#include "meeting/saved_notes/notes_folder.h"
#include "settings/record.h"
#include "test_paths.h"

namespace tavro::app::meeting {
namespace {

using base::testing::read_text;
using nlohmann::json;
namespace fs = std::filesystem;

const std::string kTestdata = TAVRO_MEETING_TESTDATA;

// Each line of the fixture is one JSON object with "wall_ms" and "payload"; blank lines are
// skipped. A broken line throws and fails the test instead of quietly dropping a step.
std::vector<json> fixture_lines() {
  std::ifstream in(kTestdata + "/meeting_payloads.jsonl");
  std::vector<json> out;
  for (std::string text; std::getline(in, text);) {
    if (!text.empty()) out.push_back(json::parse(text));
  }
  return out;
}

void set_wall_ms(app::core::testing::TestApp& t, std::uint64_t ms) {
  t.clock.set_wall(base::WallTime(std::chrono::milliseconds(ms)));
}

// Gives the payloads in the order they were sent, without their targets.
std::vector<json> sent(const app::core::testing::TestApp& t, std::string_view event) {
  std::vector<json> out;
  for (const auto& one : t.emitter.sent()) {
    if (one.event == event) out.push_back(one.payload);
  }
  return out;
}

// `golden` names both the expected file in the test data and the trace shown on failure; the flags
// are the saving choices and the masking setting for that run.
struct GoldenCase {
  const char* golden;
  bool transcript;
  bool bilingual;
  bool mask;
};

// The fixture's meeting replayed on the manual clock gives the golden file byte for byte.
TEST(MeetingRecord, AReplayedMeetingGivesTheGoldenFile) {
  // The last two cases differ in the mask alone, so a difference between their results comes from
  // masking.
  const GoldenCase cases[] = {
      {"saved_plain.json", false, false, false},
      {"saved_transcript_bilingual.json", true, true, false},
      {"saved_masked.json", true, true, true},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.golden);
    app::core::testing::TestApp t;
    settings::Settings settings = settings::settings_default();
    settings.mask_personal = c.mask;
    core::App& app = t.make_with(settings);
    const fs::path folder = t.home / "notes";
    set_wall_ms(t, 1767225600000);
    // The start value becomes part of the file name that is read back below.
    meeting_record_start(app, 1767225600000, "ko");
    meeting_notes(app).with([](MeetingNotesState& record) noexcept {
      record.marks = {{2, {{"at", 1767225605500}, {"label", "Budget"}}}, {4, {{"at", 1767225607500}, {"label", ""}}}};
    });
    // Saving goes on before the first payload, so the file is kept up by the events themselves and
    // not written once at the end.
    ASSERT_EQ(notes_saving_switch(app, folder, true, c.transcript, c.bilingual), std::nullopt);
    for (const json& step : fixture_lines()) {
      // The clock moves to the step's own time before the event is taken, as taking it reads the
      // App's wall clock; otherwise the bytes could not match the golden file.
      set_wall_ms(t, step["wall_ms"].get<std::uint64_t>());
      saved_notes_take_event(app, step["payload"]);
    }
    const std::string written = read_text(folder / "tavro-notes-1767225600000.json");
    const std::string golden = read_text(kTestdata + "/" + c.golden);
    EXPECT_EQ(written, golden);
    // On a mismatch the written text is kept in the test's temporary folder under the golden
    // file's name, ready to be compared.
    if (written != golden) base::testing::write_text(fs::path(::testing::TempDir()) / c.golden, written);
  }
}

TEST(MeetingRecord, NothingOfAViewingSessionIsRecorded) {
  app::core::testing::TestApp t;
  settings::Settings settings = settings::settings_default();
  settings.profile = "viewing";
  // The record's mask starts false, so with the setting on, an event that was taken in spite of
  // the profile would show in the flag.
  settings.mask_personal = true;
  core::App& app = t.make_with(settings);
  saved_notes_take_event(app, {{"kind", "line"}, {"id", 1}, {"source", "x"}});
  EXPECT_EQ(notes_line_count(app), 0u);
  EXPECT_FALSE(meeting_notes(app).copy().mask);  // not even the mask flag
}

TEST(MeetingRecord, TheCardsCopiesAndTheMarks) {
  app::core::testing::TestApp t;
  core::App& app = t.make_with(settings::settings_default());
  // "via": "cloud" is what sets the record's server flag, checked below through notes_made_json.
  saved_notes_take_event(app, {{"kind", "line"}, {"id", 1}, {"source", "one"}, {"via", "cloud"}});
  // Mark 1 has its final line and mark 2 has none. notes_marks_json therefore leaves mark 2 out,
  // while notes_marks lists it with "waiting" true and null texts.
  meeting_notes(app).with([](MeetingNotesState& record) noexcept {
    record.marks = {{1, {{"at", 5}, {"label", "a"}}}, {2, {{"at", 6}, {"label", "b"}}}};
  });
  EXPECT_EQ(notes_line_count(app), 1u);
  EXPECT_EQ(notes_made_json(app)["server"], true);
  EXPECT_EQ(kept_lines_copy(app).at(1)["source"], "one");
  EXPECT_EQ(
      notes_marks_json(app),
      (json{{{"at", 5}, {"id", 1}, {"label", "a"}, {"source", "one"}, {"speaker", nullptr}, {"target", nullptr}}}));
  const json marks = notes_marks(app);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0]["waiting"], false);
  EXPECT_EQ(marks[1], (json{{"at", 6},
                            {"id", 2},
                            {"label", "b"},
                            {"source", nullptr},
                            {"speaker", nullptr},
                            {"target", nullptr},
                            {"waiting", true}}));
  // The translated notes only while saving is on with bilingual notes.
  saved_notes_take_event(app, {{"kind", "notes-translated"}, {"texts", json::array({json::array({"Hi", "안녕"})})}});
  // The text "Hi" equals the first half of the translated pair, which is how the translation finds
  // its place.
  const json notes = {{"summary", {{"text", "Hi"}}}};
  // The translation has arrived, but saving is off, and that alone is enough for none.
  EXPECT_EQ(notes_translation_for(app, notes), std::nullopt);
  EXPECT_FALSE(notes_bilingual_flag(app));
  // Turning saving on needs no new translation: the one taken earlier is still in the record and
  // is used at once.
  ASSERT_EQ(notes_saving_switch(app, t.home / "notes", true, false, true), std::nullopt);
  EXPECT_TRUE(notes_bilingual_flag(app));
  EXPECT_EQ((*notes_translation_for(app, notes))["notes"]["summary"]["text"], "안녕");
  // Saved without the transcript, the file's marks lose their caption; the card's keep it.
  EXPECT_EQ(notes_marks_json(app)[0]["source"], "one");
}

TEST(MeetingRecord, AResetTellsThePagesAndKeepsTheChoices) {
  app::core::testing::TestApp t;
  core::App& app = t.make_with(settings::settings_default());
  ASSERT_EQ(notes_saving_switch(app, t.home / "notes", true, true, false), std::nullopt);
  EXPECT_EQ(notes_current_file(app)->parent_path(), t.home / "notes");
  notes_saving_announce(app);
  // The one event is the announcement; switching saving on reports through its return value and
  // sends none.
  EXPECT_EQ(sent(t, "notes-saving").size(), 1u);
  notes_record_reset(app);
  // "on" turns false because the reset emptied `file`, while "transcript" stays true as one of the
  // choices the record keeps.
  const json after = {{"bilingual", false}, {"error", nullptr}, {"on", false}, {"transcript", true}};
  EXPECT_EQ(notes_status(app), after);
  EXPECT_EQ(sent(t, "notes-saving").back(), after);
  EXPECT_EQ(notes_current_file(app), std::nullopt);
  notes_record_reset(app);  // saving was off: nothing more to tell
  notes_saving_announce(app);
  // Still two: the first announcement and the first reset. The second reset and the last
  // announcement found saving off.
  EXPECT_EQ(sent(t, "notes-saving").size(), 2u);
}

TEST(MeetingRecord, AFailedWriteIsToldWithTheStatusAndSavingStaysOn) {
  app::core::testing::TestApp t;
  core::App& app = t.make_with(settings::settings_default());
  const fs::path folder = t.home / "notes";
  ASSERT_EQ(notes_saving_switch(app, folder, true, true, false), std::nullopt);
  const fs::path file = *notes_current_file(app);
  fs::remove(file);
  fs::create_directories(file);  // a folder in the file's place: the rename fails
  // With something inside, the folder cannot be removed the way an empty one could, so it stays in
  // the way of the rename.
  base::testing::write_text(file / "inside", "x");
  fs::create_directories(saved_notes_journal_path(file));  // and in the journal's: the line is written whole
  saved_notes_take_event(app, {{"kind", "line"}, {"id", 1}, {"source", "x"}});
  const std::vector<json> told = sent(t, "notes-saving");
  // The single event belongs to the line: the switch before it succeeded and sent none.
  ASSERT_EQ(told.size(), 1u);
  // "on" follows `file`, which a failed write leaves set; the failure shows in "error" alone.
  EXPECT_EQ(told[0]["on"], true);
  EXPECT_THAT(told[0]["error"].get<std::string>(), ::testing::StartsWith("could not move the new file into place: "));
}

TEST(MeetingRecord, SettingsChangesRewriteRunTheRetentionAndReset) {
  app::core::testing::TestApp t;
  settings::Settings settings = settings::settings_default();
  core::App& app = t.make_with(settings);
  ASSERT_EQ(notes_saving_switch(app, t.home / "notes", true, true, false), std::nullopt);
  saved_notes_take_event(app, {{"kind", "line"}, {"id", 1}, {"source", "mail kim@example.com"}});
  settings.mask_personal = true;
  // The new settings must be in force before the call, because the function reads the mask from
  // there; the keys only say which settings to look at.
  app.state().settings.replace(settings);
  const std::vector<std::string> mask = {"mask_personal"};
  saved_notes_settings_changed(app, mask);
  // The line was taken before masking was on, yet it comes out masked, since the whole file is
  // written again from the record.
  const json saved = json::parse(read_text(*notes_current_file(app)));
  EXPECT_EQ(saved["transcript"][0]["source"], "mail \u2022\u2022\u2022\u2022");
  const std::vector<std::string> profile = {"profile"};
  // The key alone brings the reset: the profile has the same value as before.
  saved_notes_settings_changed(app, profile);
  EXPECT_EQ(notes_status(app)["on"], false);
  EXPECT_EQ(notes_line_count(app), 0u);
}

// Events racing the saving switch: the record stays whole and the last write matches it.
TEST(MeetingRecord, EventsRacingTheSwitchLeaveAWholeFile) {
  app::core::testing::TestApp t;
  core::App& app = t.make_with(settings::settings_default());
  const fs::path folder = t.home / "notes";
  // Runs before the thread starts, so the meeting's start, and with it the name of the file read
  // at the end, is settled before the race.
  meeting_record_start(app, 1767225600000, "ko");
  std::thread events([&] {
    for (std::uint64_t id = 1; id <= 300; ++id) {
      saved_notes_take_event(app, {{"kind", "line"}, {"id", id}, {"source", "s"}, {"target", "t"}});
    }
  });
  // Even rounds switch saving on and odd rounds off, so round 99 leaves it off and the last word
  // belongs to the switch after the join.
  for (int round = 0; round < 100; ++round) {
    (void)notes_saving_switch(app, folder, round % 2 == 0, true, false);
  }
  // Without waiting here, lines could still arrive after the final switch, and the counts below
  // would depend on timing.
  events.join();
  ASSERT_EQ(notes_saving_switch(app, folder, true, true, false), std::nullopt);
  const json saved = json::parse(read_text(folder / "tavro-notes-1767225600000.json"));
  // The 300 lines are there although some may have arrived while saving was off: the record takes
  // lines either way, and turning saving on writes what it holds.
  EXPECT_EQ(saved["transcript"].size(), 300u);
  EXPECT_EQ(notes_line_count(app), 300u);
}

TEST(MeetingRecord, TheMeetingStartAndOwnLanguage) {
  app::core::testing::TestApp t;
  core::App& app = t.make_with(settings::settings_default());
  // An empty language is stored as none. The second start then replaces both values, 77 with 78
  // and none with "ja".
  meeting_record_start(app, 77, "");
  EXPECT_EQ(meeting_notes(app).copy().mine, std::nullopt);
  meeting_record_start(app, 78, "ja");
  const MeetingNotesState record = meeting_notes(app).copy();
  EXPECT_EQ(record.meeting_start, 78u);
  EXPECT_EQ(record.mine, "ja");
}

}  // namespace
}  // namespace tavro::app::meeting
