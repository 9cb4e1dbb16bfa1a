#include "context/terms/recent_saved_notes.h"

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"

namespace tavro::app::context::terms {
namespace {

namespace fs = std::filesystem;
using base::testing::TempFolder;

std::vector<std::string> ids(const std::vector<NotesFileStamp>& stamps) {
  std::vector<std::string> out;
  for (const NotesFileStamp& stamp : stamps) out.push_back(stamp.id);
  return out;
}

TEST(NotesFileNumber, TheNamesOfSavedNotesFiles) {
  struct Case {
    std::string name;
    std::optional<std::uint64_t> number;
  };
  const std::vector<Case> cases = {
      {"tavro-notes-1700000000000.json", 1700000000000},
      {"tavro-notes-+17.json", 17},
      {"tavro-notes-007.json", 7},
      {"tavro-notes-18446744073709551615.json", std::numeric_limits<std::uint64_t>::max()},
      {"tavro-notes-18446744073709551616.json", std::nullopt},  // over 64 bits
      {"tavro-notes-.json", std::nullopt},
      {"tavro-notes-+.json", std::nullopt},
      {"tavro-notes--17.json", std::nullopt},
      {"tavro-notes-17.JSON", std::nullopt},
      {"tavro-notes-17.json.tmp", std::nullopt},
      {"tavro-notes-17a.json", std::nullopt},
      {"tavro-notes-1 7.json", std::nullopt},
      {"my-tavro-notes-17.json", std::nullopt},
      {".json", std::nullopt},
      {"tavro-notes-17\xFF.json", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(notes_file_number(c.name), c.number) << c.name;
}

TEST(RecentSavedNotes, TheTwentyHighestNumberedFilesOfTheirSize) {
  TempFolder folder;
  for (int n = 1; n <= 21; ++n) folder.write("tavro-notes-" + std::to_string(n * 10) + ".json", "{}");
  folder.write("notes.txt", "{}");
  folder.write("tavro-notes-999.JSON", "{}");
  fs::create_directory(folder / "tavro-notes-5000.json");  // no size to read
  const std::vector<NotesFileStamp> stamps = recent_saved_notes(folder.path());
  ASSERT_EQ(stamps.size(), kRecentNotesMax);
  EXPECT_EQ(stamps.front().id, "tavro-notes-210");
  EXPECT_EQ(stamps.back().id, "tavro-notes-20");  // the 21st, number 10, is left out
  EXPECT_EQ(stamps.front().size, 2u);
  EXPECT_EQ(stamps.front().modified, fs::last_write_time(folder / "tavro-notes-210.json"));
}

TEST(RecentSavedNotes, AFileOverSixteenMebibytesIsNeverListed) {
  TempFolder folder;
  const fs::path at_limit = folder.write("tavro-notes-1.json", "");
  const fs::path over = folder.write("tavro-notes-2.json", "");
  fs::resize_file(at_limit, kRecentNoteBytesMax);
  fs::resize_file(over, kRecentNoteBytesMax + 1);
  EXPECT_EQ(ids(recent_saved_notes(folder.path())), std::vector<std::string>{"tavro-notes-1"});
}

TEST(RecentSavedNotes, AFolderThatCannotBeListedGivesNone) {
  TempFolder folder;
  EXPECT_TRUE(recent_saved_notes(folder / "missing").empty());
  EXPECT_TRUE(recent_saved_notes(folder.write("tavro-notes-1.json", "{}")).empty());  // a file, not a folder
}

}  // namespace
}  // namespace tavro::app::context::terms
