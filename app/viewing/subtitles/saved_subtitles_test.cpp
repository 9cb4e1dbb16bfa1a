/*
 * Runs the id check, the listing and the deletion against real files in temporary folders. Each
 * test that touches the disk makes its own folder, so no files carry over from one to the next.
 * The listing test puts valid side files among many near misses and compares the exact ids in
 * order, so one wrongly accepted file fails it. The deletion tests look at what is left on disk as
 * well as at the result.
 */
#include "viewing/subtitles/saved_subtitles.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/files.h"
#include "base/testing/temp_folder.h"

namespace tavro::app::viewing {
namespace {

namespace fs = std::filesystem;
using base::testing::TempFolder;
using nlohmann::json;

// ASSERT_TRUE needs a function that returns void, and its failure leaves only this helper: the
// calling test is marked failed but runs on.
void put(const fs::path& path, std::string_view text) { ASSERT_TRUE(base::write_file_atomic(path, text)); }

// Keeps the order of the list, so a comparison checks the sorting along with the selection.
std::vector<std::string> listed_ids(const fs::path& folder) {
  std::vector<std::string> ids;
  const json listed = saved_subtitles_list(folder);
  for (const json& session : listed["sessions"]) ids.push_back(session["id"]);
  return ids;
}

TEST(SubtitlesIdValid, OnlyThePrefixAndOneToTwentyDigits) {
  struct Case {
    std::string_view id;
    bool valid;
  };
  // The second and third rows sit on either side of the length limit, with 20 and 21 digits. The
  // last two hold a valid id inside a longer path, which must not be enough.
  const Case cases[] = {{"tavro-subtitles-1", true},
                        {"tavro-subtitles-12345678901234567890", true},
                        {"tavro-subtitles-123456789012345678901", false},
                        {"tavro-subtitles-", false},
                        {"tavro-subtitles-1a", false},
                        {"tavro-subtitles-+1", false},
                        {"TAVRO-SUBTITLES-1", false},
                        {"notes-12", false},
                        {"tavro-subtitles-1/../x", false},
                        {"../tavro-subtitles-1", false}};
  for (const Case& c : cases) EXPECT_EQ(subtitles_id_valid(c.id), c.valid) << c.id;
}

TEST(SavedSubtitlesList, TakesSideFilesWithTheFormatMarkOnlyNewestFirst) {
  TempFolder folder;
  // The number of the format mark is free: 7 is taken here just as 1 is below.
  put(folder / "tavro-subtitles-12.json", R"({"tavro_subtitles": 7, "started": 5, "cues": 3,
      "languages": {"source": "en", "target": "ko"}, "updated": 6})");
  put(folder / "tavro-subtitles-13.json", R"({"tavro_subtitles": 1, "started": 9})");
  // Without "started" this one counts as 0 and must come last, although its id is the highest of
  // the three that are listed.
  put(folder / "tavro-subtitles-14.json", R"({"tavro_subtitles": 1})");
  // The mark is text here and negative in the next file. Both carry a "started" of 20, above the 9
  // of session 13, so either would head the list if it were let in.
  put(folder / "tavro-subtitles-15.json", R"({"tavro_subtitles": "1", "started": 20})");
  put(folder / "tavro-subtitles-16.json", R"({"tavro_subtitles": -1, "started": 20})");
  put(folder / "tavro-subtitles-17.json", "not json");
  put(folder / "tavro-subtitles-18.json", R"([1, 2])");
  // An ordinary literal rather than a raw one, because "\xff" must become a single byte that is
  // not valid UTF-8.
  put(folder / "tavro-subtitles-19.json", "{\"tavro_subtitles\": 1, \"x\": \"\xff\"}");
  put(folder / "tavro-subtitles-.json", R"({"tavro_subtitles": 1})");
  put(folder / "tavro-subtitles-123456789012345678901.json", R"({"tavro_subtitles": 1})");
  put(folder / "tavro-notes-20.json", R"({"tavro_subtitles": 1})");
  put(folder / "tavro-subtitles-21.srt", "1\r\n");
  put(folder / "tavro-subtitles-22.json.tmp", R"({"tavro_subtitles": 1})");
  fs::create_directories(folder / "inner");
  // Its "started" of 99 would put it first if the listing went into subfolders.
  put(folder / "inner" / "tavro-subtitles-23.json", R"({"tavro_subtitles": 1, "started": 99})");
  // The target is a valid side file, so only the refusal of links keeps session 24 out.
  fs::create_symlink(folder / "tavro-subtitles-13.json", folder / "tavro-subtitles-24.json");
  // A folder may carry a perfectly good side file name; the regular file check drops it.
  fs::create_directories(folder / "tavro-subtitles-25.json");

  // The starts are 9, 5 and none, so the order is 13, 12, 14, which is neither the ids rising nor
  // the ids falling.
  EXPECT_EQ(listed_ids(folder.path()),
            std::vector<std::string>({"tavro-subtitles-13", "tavro-subtitles-12", "tavro-subtitles-14"}));
  const json listed = saved_subtitles_list(folder.path());
  EXPECT_EQ(listed["dir"], folder.path().string());
  const json twelve = listed["sessions"][1];
  // Compares the whole object, so a further member copied from the side file, such as the format
  // mark, would fail here. The two caption paths are expected although neither file was written.
  EXPECT_EQ(twelve, json({{"cues", 3},
                          {"id", "tavro-subtitles-12"},
                          {"languages", {{"source", "en"}, {"target", "ko"}}},
                          {"srt", (folder / "tavro-subtitles-12.srt").string()},
                          {"started", 5},
                          {"updated", 6},
                          {"vtt", (folder / "tavro-subtitles-12.vtt").string()}}));
  const json fourteen = listed["sessions"][2];
  EXPECT_TRUE(fourteen["started"].is_null() && fourteen["cues"].is_null() && fourteen["languages"].is_null());
}

TEST(SavedSubtitlesList, AFolderThatCannotBeReadHasNoSessions) {
  TempFolder folder;
  // The result must be an empty array, not null, so that a reader can loop over it without a
  // special case.
  EXPECT_EQ(saved_subtitles_list(folder / "missing")["sessions"], json::array());
}

TEST(SubtitlesDeleteFiles, DeletesTheSessionsFilesPassingOverMissingOnesAndRefusesOtherIds) {
  TempFolder folder;
  // Session 12 has no side file and no "vtt", so its deletion must pass over a missing file both
  // before and after the one it removes.
  put(folder / "tavro-subtitles-12.srt", "x");
  put(folder / "tavro-subtitles-13.json", "{}");
  put(folder / "tavro-subtitles-13.srt", "x");
  put(folder / "tavro-subtitles-13.vtt", "x");
  put(folder / "notes-12.json", "{}");
  EXPECT_TRUE(subtitles_delete_files(folder.path(), "tavro-subtitles-12"));
  EXPECT_FALSE(fs::exists(folder / "tavro-subtitles-12.srt"));
  EXPECT_TRUE(subtitles_delete_files(folder.path(), "tavro-subtitles-13"));
  EXPECT_FALSE(fs::exists(folder / "tavro-subtitles-13.json") || fs::exists(folder / "tavro-subtitles-13.srt") ||
               fs::exists(folder / "tavro-subtitles-13.vtt"));
  const Result<void> refused = subtitles_delete_files(folder.path(), "notes-12");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "not a saved session: notes-12");
  EXPECT_TRUE(fs::exists(folder / "notes-12.json"));
  // The id starts well but has a "/" after its first digit, so it is refused before a path is
  // built from it.
  EXPECT_FALSE(subtitles_delete_files(folder.path(), "tavro-subtitles-1/../../notes-12"));
}

TEST(SubtitlesDeleteFiles, TheFirstFileThatCannotGoEndsTheDeletion) {
  TempFolder folder;
  // The content matters: std::filesystem::remove would take an empty folder away, and the deletion
  // would then succeed.
  fs::create_directories(folder / "tavro-subtitles-5.srt" / "inside");  // a folder that is not empty
  put(folder / "tavro-subtitles-5.json", "{}");
  put(folder / "tavro-subtitles-5.vtt", "x");
  const Result<void> failed = subtitles_delete_files(folder.path(), "tavro-subtitles-5");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, ErrorKind::Io);
  // The side file comes before the "srt" in the order of deletion and is gone; the "vtt" comes
  // after it and is never reached.
  EXPECT_FALSE(fs::exists(folder / "tavro-subtitles-5.json"));
  EXPECT_TRUE(fs::exists(folder / "tavro-subtitles-5.vtt"));
}

}  // namespace
}  // namespace tavro::app::viewing
