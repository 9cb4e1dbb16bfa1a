/*
 * Runs the deletion on real temporary folders and checks what is left on disk, covering the name
 * rule first, then folder removal, links and a missing folder.
 */
#include "meeting/saved_notes/delete_all.h"

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"

namespace tavro::app::meeting {
namespace {

using base::testing::TempFolder;
namespace fs = std::filesystem;

struct NameCase {
  std::string name;
  bool deleted;
};

TEST(SavedNotesDeleteAll, DeletesOnlyNotesFilesAndTheirCompanions) {
  // The near misses each break one part of the name: no digits, a letter among them, 21 digits
  // (more than a 64-bit number can have), a capital, or a wrong ending.
  const NameCase cases[] = {
      {"tavro-notes-1700000000000.json", true},
      {"tavro-notes-1700000000000.json.tmp", true},
      {"tavro-notes-0.json", true},
      {"tavro-notes-.json", false},
      {"tavro-notes-12a4.json", false},
      {"tavro-notes-" + std::string(21, '1') + ".json", false},
      {"Tavro-notes-1.json", false},
      {"tavro-notes-1.json.bak", false},
      {"tavro-notes-1.tmp", false},
      {"tavro-share.md", false},
  };
  TempFolder folder;
  for (const NameCase& c : cases) folder.write(c.name, "x");
  saved_notes_delete_all(folder.path(), false);
  for (const NameCase& c : cases) EXPECT_EQ(fs::exists(folder / c.name), !c.deleted) << c.name;
}

TEST(SavedNotesDeleteAll, RemovesTheFolderOnlyWhenAskedAndEmpty) {
  TempFolder home;
  home.file("own/tavro-notes-1.json", "x");
  home.file("kept/tavro-notes-1.json", "x");
  home.file("kept/other.txt", "x");
  const fs::path target = home.write("target.txt", "x");
  fs::create_directories(home / "linked");
  // The link's own name matches, so it is picked for deletion although its target's name would not
  // be.
  fs::create_symlink(target, home / "linked" / "tavro-notes-2.json");
  saved_notes_delete_all(home / "own", true);
  // other.txt survives the first pass, so removing the non-empty folder fails and the error is
  // dropped.
  saved_notes_delete_all(home / "kept", true);
  saved_notes_delete_all(home / "linked", false);
  saved_notes_delete_all(home / "missing", true);  // no error
  EXPECT_FALSE(fs::exists(home / "own"));
  EXPECT_TRUE(fs::exists(home / "kept" / "other.txt"));
  EXPECT_FALSE(fs::exists(home / "kept" / "tavro-notes-1.json"));
  EXPECT_FALSE(fs::is_symlink(home / "linked" / "tavro-notes-2.json"));
  EXPECT_TRUE(fs::exists(target));  // the link went, not what it pointed to
}

}  // namespace
}  // namespace tavro::app::meeting
