#include "account/account_files.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/testing/temp_folder.h"

namespace tavro::account {
namespace {

TEST(WriteAtomically, MakesTheMissingFoldersAndReplaces) {
  base::testing::TempFolder folder{"tavro-account-files"};
  const std::filesystem::path path = folder.path() / "a" / "b" / "account.json";
  ASSERT_TRUE(write_atomically(path, "one"));
  ASSERT_TRUE(write_atomically(path, "two", base::kPrivateFile));
  EXPECT_EQ(base::read_file(path, 100), "two");
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all, base::kPrivateFile);
  EXPECT_FALSE(std::filesystem::exists(base::temp_path_for(path)));
  ASSERT_TRUE(write_atomically("relative-account-test.json", "x"));  // no folder part: the current folder
  std::filesystem::remove("relative-account-test.json");
}

TEST(WriteAtomically, AFailureLeavesTheOldFile) {
  base::testing::TempFolder folder{"tavro-account-files"};
  const std::filesystem::path file = folder.path() / "file";
  ASSERT_TRUE(write_atomically(file, "old"));
  EXPECT_FALSE(write_atomically(file / "below.json", "x"));  // a file where a folder should be
  const std::filesystem::path target = folder.path() / "target";
  std::filesystem::create_directory(target);  // a folder where the file should be: the rename fails
  EXPECT_FALSE(write_atomically(target, "x"));
  EXPECT_FALSE(std::filesystem::exists(base::temp_path_for(target)));
  EXPECT_EQ(base::read_file(file, 10), "old");
}

}  // namespace
}  // namespace tavro::account
