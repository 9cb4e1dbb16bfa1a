#include "meeting/saved_notes/notes_retention.h"

#include <sys/time.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "core/app.h"
#include "core/testing/test_app.h"
#include "meeting/record/meeting_record.h"
#include "meeting/saved_notes/notes_folder.h"

namespace tavro::app::meeting {
namespace {

using base::testing::TempFolder;
using nlohmann::json;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

struct DaysCase {
  std::string keep;
  std::optional<std::uint32_t> policy;
  std::optional<std::uint32_t> days;
};

TEST(RetentionDaysInForce, TheSmallerOfTheSettingAndThePolicy) {
  const DaysCase cases[] = {
      {"30", 7, 7},
      {"5", 7, 5},
      {"0", 7, 7},
      {"forever", std::nullopt, std::nullopt},
      {"forever", 0, std::nullopt},
      {"12", std::nullopt, 12},
      {"0", std::nullopt, std::nullopt},
  };
  for (const DaysCase& c : cases) {
    settings::Settings settings = settings::settings_default();
    settings.notes_keep = c.keep;
    settings::Policy policy;
    policy.notes_keep_days = c.policy;
    EXPECT_EQ(retention_days_in_force(settings, policy), c.days) << c.keep;
  }
}

constexpr std::uint64_t kNow = 100 * kDayMs;

std::string notes_text(std::uint64_t started) { return json{{"tavro_notes", 1}, {"started", started}}.dump(); }

void set_mtime_days(const fs::path& path, std::uint64_t days) {
  const struct timeval times[2] = {{static_cast<time_t>(days * 86400), 0}, {static_cast<time_t>(days * 86400), 0}};
  ASSERT_EQ(::lutimes(path.c_str(), times), 0);
}

TEST(ExpiredNotesScan, OldestFirstWithTheContentWinningOverTheName) {
  TempFolder folder;
  const std::uint64_t old_ms = 10 * kDayMs;
  folder.write("tavro-notes-" + std::to_string(old_ms) + ".json", notes_text(old_ms));  // old
  folder.write("tavro-notes-5.json", notes_text(99 * kDayMs));                          // recent content
  folder.write("tavro-notes-7.json", "not json");                                       // by its digits
  folder.write("tavro-notes-8.json", R"({"tavro_notes": 1, "started": -3})");           // by its digits
  folder.write("tavro-notes-" + std::string(20, '9') + ".json", "x");                   // by its mtime
  set_mtime_days(folder / ("tavro-notes-" + std::string(20, '9') + ".json"), 3);
  folder.write("tavro-notes-" + std::string(21, '1') + ".json", "x");  // no id
  folder.write("tavro-notes-6.json.tmp", "x");                         // a companion
  folder.write("TAVRO-NOTES-6.json", "x");
  folder.write("tavro-share.md", "x");
  folder.write("elsewhere.json", notes_text(99 * kDayMs));
  fs::create_symlink(folder / "elsewhere.json", folder / "tavro-notes-9.json");  // a link: by its digits
  const std::vector<std::string> ids = expired_notes_scan(folder.path(), 30, kNow, std::nullopt);
  EXPECT_THAT(ids, ElementsAre("tavro-notes-7", "tavro-notes-8", "tavro-notes-9", "tavro-notes-" + std::string(20, '9'),
                               "tavro-notes-" + std::to_string(old_ms)));
  EXPECT_TRUE(expired_notes_scan(folder / "missing", 30, kNow, std::nullopt).empty());
}

TEST(ExpiredNotesScan, TheFileBeingWrittenIsSpared) {
  TempFolder folder;
  folder.write("tavro-notes-1.json", notes_text(1));
  folder.write("tavro-notes-2.json", notes_text(2));
  const auto current = std::optional<fs::path>(folder.path() / "." / "tavro-notes-1.json");
  EXPECT_THAT(expired_notes_scan(folder.path(), 1, kNow, current), ElementsAre("tavro-notes-2"));
  EXPECT_THAT(expired_notes_scan(folder.path(), 0, kNow, std::nullopt), ElementsAre("tavro-notes-1", "tavro-notes-2"));
}

TEST(ExpiredNotesDelete, TheIdsThatAreGoneInOrder) {
  TempFolder folder;
  folder.write("tavro-notes-1.json", notes_text(1));
  folder.write("tavro-notes-3.json", notes_text(3));
  folder.write("TAVRO-NOTES-4.json", notes_text(4));
  const std::vector<std::string> ids = {"tavro-notes-3", "tavro-notes-2", "TAVRO-NOTES-4", "tavro-notes-1",
                                        "tavro-notes-3"};
  // Gone already, not a saved meeting's id, deleted twice: left out; the rest keep the order they were given.
  EXPECT_THAT(expired_notes_delete(folder.path(), ids), ElementsAre("tavro-notes-3", "tavro-notes-1"));
  EXPECT_FALSE(fs::exists(folder / "tavro-notes-1.json"));
  EXPECT_TRUE(fs::exists(folder / "TAVRO-NOTES-4.json"));
  EXPECT_TRUE(expired_notes_delete(folder / "missing", ids).empty());
}

TEST(NotesRetentionPass, DeletesReportsAndKeepsTheReport) {
  app::core::testing::TestApp t;
  settings::Settings settings = settings::settings_default();
  settings.notes_dir = (t.home / "notes").string();
  settings.notes_keep = "forever";
  core::App& app = t.make_with(settings);
  t.clock.set_wall(base::WallTime(std::chrono::milliseconds(kNow)));
  fs::create_directories(t.home / "notes");
  base::testing::write_text(t.home / "notes" / "tavro-notes-1.json", notes_text(1));
  base::testing::write_text(t.home / "notes" / "tavro-notes-2.json", notes_text(2));
  base::testing::write_text(t.home / "notes" / "tavro-notes-6.json.tmp", "x");
  EXPECT_EQ(notes_retention_pass(app), std::nullopt);  // no retention: no scan, no event
  EXPECT_EQ(notes_retention_status(app), (json{{"days", nullptr}, {"expired", nullptr}, {"policy_days", nullptr}}));

  settings.notes_keep = "30";
  app.state().settings.replace(settings);
  // The meeting being recorded, however old, stays.
  meeting_notes(app).with(
      [&](MeetingNotesState& record) noexcept { record.file = t.home / "notes" / "tavro-notes-1.json"; });
  EXPECT_EQ(notes_older_than_count(app, 0), 1u);
  const json report = {{"at", kNow}, {"count", 1}, {"days", 30}};
  EXPECT_EQ(notes_retention_pass(app), report);
  EXPECT_TRUE(fs::exists(t.home / "notes" / "tavro-notes-1.json"));
  EXPECT_FALSE(fs::exists(t.home / "notes" / "tavro-notes-2.json"));
  EXPECT_TRUE(fs::exists(t.home / "notes" / "tavro-notes-6.json.tmp"));
  std::vector<json> expired;
  for (const auto& sent : t.emitter.sent()) {
    if (sent.event == "notes-expired") expired.push_back(sent.payload);
  }
  EXPECT_EQ(expired, (std::vector<json>{report}));
  // A run that deletes nothing keeps the last report and tells nobody.
  EXPECT_EQ(notes_retention_pass(app), (json{{"at", kNow}, {"count", 0}, {"days", 30}}));
  EXPECT_EQ(notes_retention_status(app), (json{{"days", 30}, {"expired", report}, {"policy_days", nullptr}}));
  EXPECT_EQ(t.emitter.sent().size(), 1u);
}

TEST(NotesRetentionPass, ChangingTheKeepSettingRunsIt) {
  app::core::testing::TestApp t;
  settings::Settings settings = settings::settings_default();
  settings.notes_dir = (t.home / "notes").string();
  settings.notes_keep = "1";
  core::App& app = t.make_with(settings);
  t.clock.set_wall(base::WallTime(std::chrono::milliseconds(kNow)));
  fs::create_directories(t.home / "notes");
  base::testing::write_text(t.home / "notes" / "tavro-notes-3.json", notes_text(3));
  const std::vector<std::string> changed = {"notes_keep"};
  saved_notes_settings_changed(app, changed);
  EXPECT_FALSE(fs::exists(t.home / "notes" / "tavro-notes-3.json"));
}

}  // namespace
}  // namespace tavro::app::meeting
