#include "models/fetch/file_sha256.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "models/testing/download_fixture.h"

namespace tavro::models {
namespace {

TEST(FileSha256Test, GivesTheDigestInLowerCaseHex) {
  base::testing::TempFolder folder;
  base::StopFlag cancel{false};
  EXPECT_EQ(file_sha256(folder.write("abc", "abc"), cancel),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(file_sha256(folder.write("empty", ""), cancel),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(FileSha256Test, GivesTheGitBlobIdOfASmallFileKeptInGit) {
  // As `git hash-object` gives them; a large file spans chunks, its header counting the whole size.
  base::testing::TempFolder folder;
  base::StopFlag cancel{false};
  EXPECT_EQ(file_digest(folder.write("hello", "hello\n"), DigestKind::GitBlob, cancel),
            "ce013625030ba8dba906f756967f9e9ca394464a");
  EXPECT_EQ(file_digest(folder.write("empty", ""), DigestKind::GitBlob, cancel),
            "e69de29bb2d1d6434b8b29ae775ad8c2e48c5391");
  const std::string bytes = testing::test_bytes(kHashChunk + 5, 3);
  EXPECT_EQ(file_digest(folder.write("large", bytes), DigestKind::GitBlob, cancel), testing::git_blob_hex(bytes));
  EXPECT_EQ(file_digest(folder.write("same", bytes), DigestKind::Sha256, cancel), testing::sha256_hex(bytes));
}

TEST(FileSha256Test, ReportsAfterEveryChunkAndOnceMoreAtTheEnd) {
  base::testing::TempFolder folder;
  const std::string bytes = testing::test_bytes(kHashChunk * 2 + 10, 7);
  const auto file = folder.write("model", bytes);
  base::StopFlag cancel{false};
  std::vector<std::pair<std::uint64_t, bool>> calls;
  const auto digest =
      file_sha256(file, cancel, [&](std::uint64_t hashed, bool finished) { calls.emplace_back(hashed, finished); });
  EXPECT_EQ(digest, testing::sha256_hex(bytes));
  const std::vector<std::pair<std::uint64_t, bool>> expected{
      {kHashChunk, false}, {kHashChunk * 2, false}, {bytes.size(), false}, {bytes.size(), true}};
  EXPECT_EQ(calls, expected);
}

TEST(FileSha256Test, TheCancelFlagIsReadBeforeEveryChunk) {
  base::testing::TempFolder folder;
  const auto file = folder.write("model", testing::test_bytes(kHashChunk * 3, 1));
  base::StopFlag cancel{false};
  std::uint64_t last = 0;
  const auto digest = file_sha256(file, cancel, [&](std::uint64_t hashed, bool) {
    last = hashed;
    cancel.store(true);
  });
  EXPECT_EQ(digest, std::unexpected(FetchError::cancelled()));
  EXPECT_EQ(last, kHashChunk);
}

TEST(FileSha256Test, AFileThatCannotBeReadIsIoWithItsPath) {
  base::testing::TempFolder folder;
  base::StopFlag cancel{false};
  const auto missing = file_sha256(folder / "missing", cancel);
  EXPECT_EQ(missing, std::unexpected(FetchError::io(folder / "missing",
                                                    std::make_error_code(std::errc::no_such_file_or_directory))));
  const auto a_folder = file_sha256(folder.path(), cancel);
  EXPECT_EQ(a_folder, std::unexpected(FetchError::io(folder.path(), std::make_error_code(std::errc::is_a_directory))));
}

TEST(ReportThrottleTest, ReportsEvery8MiBOnRestartsAndAtTheEnd) {
  ReportThrottle throttle;
  EXPECT_FALSE(throttle.due(kReportEvery - 1));
  EXPECT_TRUE(throttle.due(kReportEvery));
  EXPECT_FALSE(throttle.due(kReportEvery * 2 - 1));
  EXPECT_TRUE(throttle.due(kReportEvery * 2 + 5));
  EXPECT_TRUE(throttle.due(10));  // went back: a restart from the start
  EXPECT_FALSE(throttle.due(20));
  EXPECT_TRUE(throttle.due(20, true));
}

}  // namespace
}  // namespace tavro::models
