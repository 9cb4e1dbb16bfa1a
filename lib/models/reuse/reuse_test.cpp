#include "models/reuse/reuse.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/testing/private_tmpfs.h"
#include "base/testing/temp_folder.h"
#include "models/testing/download_fixture.h"

namespace tavro::models {
namespace {

namespace fs = std::filesystem;
using base::testing::read_text;
using base::testing::write_text;
using fakes::StoreReply;
using testing::component;
using testing::test_bytes;

ino_t inode_of(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_ino;
}

void put(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  write_text(path, bytes);
}

// The store answers 404 for every file here: a file that is not reused fails its run.
class ReuseTest : public testing::DownloadTest {
 protected:
  ComponentFile absent(const std::string& name, const std::string& bytes) {
    return serve(name, bytes, {{.status = 404}});
  }

  std::vector<std::string> checked_files() const {
    std::vector<std::string> files;
    for (const FetchProgress& report : reports()) {
      if (report.step == FetchStep::Check) files.push_back(report.file);
    }
    return files;
  }
};

TEST_F(ReuseTest, AFileSharedWithAnInstalledComponentIsLinkedFromItsFolder) {
  const std::string config = test_bytes(2000, 1);
  const Component installed = component("parakeet", "parakeet", {absent("config.json", config)});
  const Component wanted = component("parakeet-int8", "parakeet-int8", {installed.files[0]});
  put(models_ / "parakeet/config.json", config);
  const auto done = run({&wanted});
  EXPECT_EQ(done.result, (FetchSummary{.reused = 1}));
  EXPECT_EQ(read_text(models_ / "parakeet-int8/config.json"), config);
  EXPECT_EQ(inode_of(models_ / "parakeet-int8/config.json"), inode_of(models_ / "parakeet/config.json"));
  EXPECT_TRUE(store_->requests().empty());
  EXPECT_EQ(reports(), (std::vector<FetchProgress>{{"config.json", 2000, 2000, FetchStep::Check},
                                                   {"config.json", 0, 2000, FetchStep::Reuse}}));
}

TEST_F(ReuseTest, ACandidateIsHashedOnceForAllMissingFilesOfItsSize) {
  const Component wanted =
      component("model", "model", {absent("a.bin", test_bytes(3000, 2)), absent("b.bin", test_bytes(3000, 3))});
  put(folder_ / "elsewhere/other.bin", test_bytes(3000, 4));
  const auto done = run({&wanted}, {folder_ / "elsewhere"});
  EXPECT_EQ(done.result, std::unexpected(FetchError::download("a.bin", "HTTP 404")));
  EXPECT_EQ(checked_files(), std::vector<std::string>{"a.bin"});  // b.bin took the digest from the cache
}

TEST_F(ReuseTest, APartFileIsNeverACandidateButAnUpperCasePartIs) {
  const std::string bytes = test_bytes(3000, 5);
  const Component wanted = component("model", "model", {absent("a.bin", bytes)});
  put(folder_ / "elsewhere/a.bin.part", bytes);
  EXPECT_FALSE(run({&wanted}, {folder_ / "elsewhere"}).result.has_value());
  EXPECT_TRUE(checked_files().empty());

  fs::rename(folder_ / "elsewhere/a.bin.part", folder_ / "elsewhere/a.bin.PART");
  EXPECT_EQ(run({&wanted}, {folder_ / "elsewhere"}).result, (FetchSummary{.reused = 1}));
}

TEST_F(ReuseTest, CopiesAreFoundSixFoldersDownButNotSeven) {
  const std::string bytes = test_bytes(3000, 6);
  const Component wanted = component("model", "model", {absent("a.bin", bytes)});
  put(folder_ / "elsewhere/1/2/3/4/5/6/7/a.bin", bytes);
  EXPECT_FALSE(run({&wanted}, {folder_ / "elsewhere"}).result.has_value());
  put(folder_ / "elsewhere/1/2/3/4/5/6/a.bin", bytes);
  EXPECT_EQ(run({&wanted}, {folder_ / "elsewhere"}).result, (FetchSummary{.reused = 1}));
}

TEST_F(ReuseTest, FoldersReachedThroughLinksAreNotEnteredButLinkedFilesAreResolved) {
  const std::string bytes = test_bytes(3000, 7);
  const Component wanted = component("model", "model", {absent("a.bin", bytes)});
  put(folder_ / "real/a.bin", bytes);
  fs::create_directories(folder_ / "search");
  fs::create_directory_symlink(folder_ / "real", folder_ / "search/linked-folder");
  EXPECT_FALSE(run({&wanted}, {folder_ / "search"}).result.has_value());

  fs::create_symlink(folder_ / "real/a.bin", folder_ / "search/linked-file");
  EXPECT_EQ(run({&wanted}, {folder_ / "search"}).result, (FetchSummary{.reused = 1}));
  EXPECT_FALSE(fs::is_symlink(models_ / "model/a.bin"));
  EXPECT_EQ(inode_of(models_ / "model/a.bin"), inode_of(folder_ / "real/a.bin"));
}

TEST_F(ReuseTest, AFolderThatDoesNotExistAddsNothing) {
  const std::string bytes = test_bytes(3000, 8);
  const Component wanted = component("model", "model", {absent("a.bin", bytes)});
  put(folder_ / "found/a.bin", bytes);
  EXPECT_EQ(run({&wanted}, {folder_ / "missing", folder_ / "found"}).result, (FetchSummary{.reused = 1}));
}

TEST_F(ReuseTest, WhereALinkCannotBeMadeTheCopyGoesThroughThePartFile) {
  const std::string bytes = test_bytes(3000, 9);
  const Component wanted = component("model", "model", {absent("a.bin", bytes)});
  put(folder_ / "elsewhere/a.bin", bytes);
  put(models_ / "model/a.bin", "another size: not in place, and in the way of a link");
  EXPECT_EQ(run({&wanted}, {folder_ / "elsewhere"}).result, (FetchSummary{.reused = 1}));
  EXPECT_EQ(read_text(models_ / "model/a.bin"), bytes);
  EXPECT_NE(inode_of(models_ / "model/a.bin"), inode_of(folder_ / "elsewhere/a.bin"));
  EXPECT_FALSE(fs::exists(models_ / "model/a.bin.part"));
}

TEST_F(ReuseTest, FromAnotherFileSystemTheFileIsCopied) {
  const std::string bytes = test_bytes(3000, 10);
  const Component wanted = component("model", "model", {absent("a.bin", bytes)});
  const fs::path other = folder_ / "other-disk";
  fs::create_directories(other);
  const auto done = run({&wanted}, {other}, std::nullopt, [&]() -> std::optional<std::string> {
    if (auto reason = base::testing::enter_private_tmpfs(other, 1 << 20, false)) return reason;
    put(other / "a.bin", bytes);
    return std::nullopt;
  });
  if (done.skipped) GTEST_SKIP() << *done.skipped;
  EXPECT_EQ(done.result, (FetchSummary{.reused = 1}));
  EXPECT_EQ(read_text(models_ / "model/a.bin"), bytes);
  EXPECT_FALSE(fs::exists(models_ / "model/a.bin.part"));
}

TEST_F(ReuseTest, ACopyWithTheRightSizeButAnotherDigestIsNotUsed) {
  const Component wanted = component("model", "model", {absent("a.bin", test_bytes(3000, 11))});
  put(folder_ / "elsewhere/a.bin", test_bytes(3000, 12));
  EXPECT_EQ(run({&wanted}, {folder_ / "elsewhere"}).result, std::unexpected(FetchError::download("a.bin", "HTTP 404")));
  EXPECT_FALSE(fs::exists(models_ / "model/a.bin"));
}

TEST_F(ReuseTest, AFileCheckedAgainstItsGitBlobIdIsReusedByThatId) {
  // A small hub file kept in git: its record has its git blob id, which the copy is hashed for.
  const std::string config = test_bytes(700, 13);
  const Component wanted = component("voice", "voice", {publish_hub("config.json", config, false)});
  put(folder_ / "elsewhere/config.json", config);
  const auto done = run({&wanted}, {folder_ / "elsewhere"});
  ASSERT_TRUE(done.result.has_value()) << done.result.error().display();
  EXPECT_EQ(*done.result, (FetchSummary{.reused = 1}));
  EXPECT_EQ(read_text(models_ / "voice/config.json"), config);
}

TEST(ReuseCandidatesTest, EachPathStandsOnceInWalkOrder) {
  base::testing::TempFolder folder;
  const fs::path models = folder / "models";
  put(models / "b/file", "12345");
  put(models / "B/file", "12345");
  put(models / "a", "12345");
  put(models / "sub/deeper/x", "12345");
  put(models / "other-size", "123");
  const fs::path roots[] = {models, models, models / "sub", models / "sub/"};
  const std::uint64_t sizes[] = {5};
  const ReuseCandidates candidates = reuse_candidates(roots, sizes);
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_EQ(candidates.at(5),
            (std::vector<fs::path>{models / "B/file", models / "a", models / "b/file", models / "sub/deeper/x"}));
}

}  // namespace
}  // namespace tavro::models
