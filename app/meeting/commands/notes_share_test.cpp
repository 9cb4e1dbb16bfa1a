#include "meeting/commands/notes_share.h"

#include <filesystem>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "core/lifecycle/share_folder.h"

namespace tavro::app::meeting {
namespace {

using base::testing::TempFolder;
namespace fs = std::filesystem;

TEST(SavedNotesShareName, TheProposedNameMadeSafeWithOneMarkdownEnding) {
  struct Case {
    const char* name;
    const char* file;
  };
  const Case cases[] = {
      {"  Q3: plan?.md ", "Q3- plan-.md"},
      {"..", "Tavro.md"},
      {"", "Tavro.md"},
      {"  \u3000 ", "Tavro.md"},
      {"Tavro 2026-11-01 0733.md", "Tavro 2026-11-01 0733.md"},
      {"notes.md.md", "notes.md"},
      {"notes.MD", "notes.MD.md"},  // compared in its case: the upper-case ending stays
      {".hidden.", "hidden.md"},
      {"a/b\\c|d*e\"f<g>h", "a-b-c-d-e-f-g-h.md"},
      {"tab\there\x7f", "tab-here-.md"},
      {"../../etc/passwd", "-..-etc-passwd.md"},
      {"회의록 .md", "회의록.md"},
  };
  for (const Case& c : cases) EXPECT_EQ(saved_notes_share_name(c.name), c.file) << c.name;
}

TEST(SavedNotesShareFile, TheShareFolderHoldsOnlyTheLatestFileOnlyTheUserCanEnter) {
  TempFolder home{"tavro-share-home"};
  base::UserFolders folders;
  folders.runtime = home.path() / "run";
  const fs::path first = *saved_notes_share_file(folders, "Weekly.md", "# Weekly");
  EXPECT_EQ(first, core::share_folder(folders) / "Weekly.md");
  const fs::path outside = home.write("outside.md", "the user's");
  fs::create_symlink(outside, core::share_folder(folders) / "link.md");  // a link inside is removed, never followed

  auto second = saved_notes_share_file(folders, "Q3: plan?", "# Q3\n회의");
  ASSERT_TRUE(second) << second.error().message;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(core::share_folder(folders)))
    names.push_back(entry.path().filename());
  EXPECT_THAT(names, ::testing::ElementsAre("Q3- plan-.md"));
  EXPECT_EQ(base::testing::read_text(*second), "# Q3\n회의");
  EXPECT_EQ(base::testing::read_text(outside), "the user's");
  EXPECT_EQ(fs::status(core::share_folder(folders)).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(SavedNotesShareFile, AFolderThatCannotBeMadeIsTheError) {
  TempFolder home{"tavro-share-home"};
  base::UserFolders folders;
  folders.runtime = home.write("run", "a file where the folder goes");
  EXPECT_FALSE(saved_notes_share_file(folders, "Weekly", "# Weekly"));
}

}  // namespace
}  // namespace tavro::app::meeting
