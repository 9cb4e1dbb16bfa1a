#include "viewing/subtitles/subtitles_remove.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"

namespace tavro::app::viewing {
namespace {

namespace fs = std::filesystem;
using base::testing::TempFolder;

struct NameCase {
  std::string name;
  bool removed;
};

const std::vector<NameCase>& name_cases() {
  static const std::vector<NameCase> cases = {
      {"tavro-subtitles-1700000000.json", true},
      {"tavro-subtitles-1700000000.srt.tmp", true},  // left by an interrupted write
      {"tavro-subtitles-1.vtt", true},
      {"tavro-subtitles-" + std::string(16, '7') + ".srt", true},
      {"tavro-subtitles-" + std::string(20, '9') + ".vtt.tmp", true},  // 36 characters before the ending
      {"tavro-subtitles-.json", false},
      {"tavro-subtitles-17000a.json", false},
      {"tavro-subtitles-" + std::string(21, '1') + ".json", false},
      {"tavro-subtitles-1700000000.tmp", false},  // ".tmp" alone
      {"tavro-subtitles-1700000000.txt", false},
      {"tavro-subtitles-1700000000.srt.bak", false},
      {"tavro-subtitles-1700000000.tmp.srt", false},
      {"Tavro-Subtitles-1700000000.json", false},
      {"notes-1700000000.json", false},
      {"tavro-subtitles-1700000000", false},
      {".tmp", false},
  };
  return cases;
}

TEST(SubtitleFileNameMatches, TheKeptNamesAndTheirLeftOversOnly) {
  for (const auto& [name, removed] : name_cases()) EXPECT_EQ(subtitle_file_name_matches(name), removed) << name;
}

TEST(SubtitlesFilesRemove, DeletesTheMatchingFilesOfTheFolderOnly) {
  TempFolder folder{"tavro-subtitles-remove"};
  for (const auto& c : name_cases()) folder.write(c.name, "x");
  // Kept names one level down, a folder named like a kept file, and links to the user's own files.
  folder.file("sub/tavro-subtitles-5.json");
  folder.folder("tavro-subtitles-6.srt");
  TempFolder outside{"tavro-outside"};
  const fs::path mine = outside.write("mine.srt", "the user's own");
  fs::create_symlink(mine, folder / "tavro-subtitles-7.srt");
  fs::create_directory_symlink(outside.path(), folder / "tavro-subtitles-8.vtt");

  subtitles_files_remove(folder.path());

  for (const auto& [name, removed] : name_cases()) EXPECT_NE(fs::exists(folder / name), removed) << name;
  EXPECT_TRUE(fs::exists(folder / "sub" / "tavro-subtitles-5.json"));
  EXPECT_TRUE(fs::is_directory(folder / "tavro-subtitles-6.srt"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "tavro-subtitles-7.srt")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "tavro-subtitles-8.vtt")));
  EXPECT_EQ(base::testing::read_text(mine), "the user's own");
  EXPECT_TRUE(fs::exists(outside.path()));
}

TEST(SubtitlesFilesRemove, AMissingFolderOrAFileInItsPlaceIsNoError) {
  TempFolder folder{"tavro-subtitles-remove"};
  subtitles_files_remove(folder / "missing");
  const fs::path file = folder.write("tavro-subtitles-1.json", "x");
  subtitles_files_remove(file);  // not a folder: nothing to list
  EXPECT_TRUE(fs::exists(file));
}

}  // namespace
}  // namespace tavro::app::viewing
