#include "models/unpack/unpack.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "models/testing/archives.h"
#include "models/testing/download_fixture.h"

namespace tavro::models {
namespace {

namespace fs = std::filesystem;
using base::testing::read_text;
using base::testing::write_text;
using testing::archive_bytes;
using testing::ArchiveEntry;

class UnpackTest : public ::testing::TestWithParam<ArchiveKind> {
 protected:
  void SetUp() override { old_umask_ = ::umask(022); }
  void TearDown() override { ::umask(old_umask_); }

  // The archive of `entries` in the kind under test, written at the top of the test folder.
  fs::path archive(const std::vector<ArchiveEntry>& entries, const std::string& stem = "build") {
    const fs::path path = folder_ / (stem + (GetParam() == ArchiveKind::Zip ? ".zip" : ".tar.gz"));
    write_text(path, archive_bytes(GetParam(), entries));
    return path;
  }

  base::testing::TempFolder folder_;
  const fs::path destination_ = folder_ / "models/server";
  mode_t old_umask_ = 0;
};

std::string kind_name(const ::testing::TestParamInfo<ArchiveKind>& info) {
  return info.param == ArchiveKind::Zip ? "Zip" : "TarGz";
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnpackTest, ::testing::Values(ArchiveKind::Zip, ArchiveKind::TarGz), kind_name);

TEST_P(UnpackTest, ExtractsFilesAndFoldersBelowTheDestination) {
  const std::string large = testing::test_bytes(3 << 20, 1);
  const auto path = archive({{.name = "bin/", .mode = 0755, .folder = true},
                             {.name = "bin/llama-server", .data = "program", .mode = 0755},
                             {.name = "lib/deep/libggml.so", .data = large},
                             {.name = "./README", .data = "read me"}});
  ASSERT_EQ(unpack_archive(path, destination_), Result<void>{});
  EXPECT_EQ(read_text(destination_ / "bin/llama-server"), "program");
  EXPECT_EQ(read_text(destination_ / "lib/deep/libggml.so"), large);
  EXPECT_EQ(read_text(destination_ / "README"), "read me");
  EXPECT_TRUE(fs::exists(path));  // deleting it is the step's business
}

TEST_P(UnpackTest, AnUnpackedProgramRunsButKeepsNoSetIdOrStickyBit) {
  const auto path = archive({{.name = "llama-server", .data = "#!/bin/sh\necho ran\n", .mode = 06755},
                             {.name = "open", .data = "x", .mode = 01777},
                             {.name = "plain", .data = "x", .mode = 0640}});
  ASSERT_EQ(unpack_archive(path, destination_), Result<void>{});
  const auto mode = [&](const char* name) {
    struct stat st {};
    ::stat((destination_ / name).c_str(), &st);
    return st.st_mode & 07777;
  };
  EXPECT_EQ(mode("llama-server"), 0755u);
  EXPECT_EQ(mode("open"), 0755u);  // the umask takes group and other writing
  EXPECT_EQ(mode("plain"), 0640u);
  FILE* output = ::popen((destination_ / "llama-server").c_str(), "r");
  ASSERT_NE(output, nullptr);
  char line[16] = {};
  ASSERT_NE(std::fgets(line, sizeof line, output), nullptr);
  EXPECT_EQ(::pclose(output), 0);
  EXPECT_STREQ(line, "ran\n");
}

TEST_P(UnpackTest, ExistingFilesAreReplacedOverAnEarlierPartialExtraction) {
  fs::create_directories(destination_ / "bin");
  write_text(destination_ / "bin/llama-server", "half written");
  write_text(destination_ / "kept", "not in the archive");
  fs::create_symlink(folder_ / "elsewhere", destination_ / "linked");
  const auto path = archive({{.name = "bin/llama-server", .data = "whole"}, {.name = "linked", .data = "a file"}});
  ASSERT_EQ(unpack_archive(path, destination_), Result<void>{});
  EXPECT_EQ(read_text(destination_ / "bin/llama-server"), "whole");
  EXPECT_EQ(read_text(destination_ / "kept"), "not in the archive");
  EXPECT_FALSE(fs::is_symlink(destination_ / "linked"));  // replaced, never written through
  EXPECT_EQ(read_text(destination_ / "linked"), "a file");
  EXPECT_FALSE(fs::exists(folder_ / "elsewhere"));
}

TEST_P(UnpackTest, LinksThatStayInsideAreMade) {
  const auto path = archive({{.name = "lib/libllama.so.1", .data = "library"},
                             {.name = "lib/libllama.so", .symlink = "libllama.so.1"},
                             {.name = "bin/libllama.so", .symlink = "../lib/libllama.so"}});
  ASSERT_EQ(unpack_archive(path, destination_), Result<void>{});
  EXPECT_TRUE(fs::is_symlink(destination_ / "lib/libllama.so"));
  EXPECT_EQ(read_text(destination_ / "bin/libllama.so"), "library");
}

TEST_P(UnpackTest, NothingIsWrittenOutsideTheDestination) {
  const fs::path outside = folder_ / "outside";
  fs::create_directories(outside);
  struct Case {
    std::string label;
    std::vector<ArchiveEntry> entries;
    std::string error;
  };
  const Case cases[] = {
      {"parent step", {{.name = "../outside/x", .data = "escaped"}}, "the entry ../outside/x steps out of the folder"},
      {"inner parent step",
       {{.name = "bin/../../outside/x", .data = "escaped"}},
       "the entry bin/../../outside/x steps out of the folder"},
      {"absolute path",
       {{.name = (outside / "x").string(), .data = "escaped"}},
       "the entry " + (outside / "x").string() + " has an absolute path"},
      {"absolute link and a file through it",
       {{.name = "lib", .symlink = outside.string()}, {.name = "lib/x", .data = "escaped"}},
       "the link lib leads out of the folder"},
      {"relative link out and a file through it",
       {{.name = "lib", .symlink = "../../outside"}, {.name = "lib/x", .data = "escaped"}},
       "the link lib leads out of the folder"},
      {"a chain of links out",  // each stays inside as written; "here/.." is the destination's parent
       {{.name = "here", .symlink = "."}, {.name = "up", .symlink = "here/.."}},
       "the link up leads out of the folder"},
      {"a chain of links out to nothing",
       {{.name = "here", .symlink = "."}, {.name = "up", .symlink = "here/../missing"}},
       "the link up leads out of the folder"},
      {"a hard link out", {{.name = "x", .hardlink = "../outside/x"}}, "the link x leads out of the folder"},
  };
  for (const Case& c : cases) {
    if (GetParam() == ArchiveKind::Zip && c.entries.front().hardlink) continue;  // zip holds no hard links
    SCOPED_TRACE(c.label);
    fs::remove_all(destination_);
    const auto unpacked = unpack_archive(archive(c.entries), destination_);
    ASSERT_FALSE(unpacked.has_value());
    EXPECT_EQ(unpacked.error().message, c.error);
    EXPECT_TRUE(fs::is_empty(outside));
  }
}

TEST_P(UnpackTest, AHardLinkThatMovesALinkOutIsRefusedAndTheLinkRemoved) {
  if (GetParam() == ArchiveKind::Zip) GTEST_SKIP() << "zip archives hold no hard links";
  const auto path =
      archive({{.name = "sub/deeper/up", .symlink = "../../x"}, {.name = "top", .hardlink = "sub/deeper/up"}});
  const auto unpacked = unpack_archive(path, destination_);
  ASSERT_FALSE(unpacked.has_value());
  EXPECT_EQ(unpacked.error().message, "the link top leads out of the folder");
  EXPECT_FALSE(fs::exists(fs::symlink_status(destination_ / "top")));
}

TEST_P(UnpackTest, NothingIsWrittenThroughALinkEvenOneInside) {
  const auto path = archive({{.name = "real/", .mode = 0755, .folder = true},
                             {.name = "alias", .symlink = "real"},
                             {.name = "alias/x", .data = "through"}});
  const auto unpacked = unpack_archive(path, destination_);
  ASSERT_FALSE(unpacked.has_value());
  EXPECT_FALSE(fs::exists(destination_ / "real/x"));
}

TEST_P(UnpackTest, ADamagedArchiveFailsWithTheReadersTextAndKeepsWhatCameBefore) {
  const std::string whole = archive_bytes(GetParam(), {{.name = "first", .data = testing::test_bytes(200000, 2)},
                                                       {.name = "second", .data = testing::test_bytes(200000, 3)}});
  const fs::path path = archive({});
  write_text(path, whole.substr(0, whole.size() * 3 / 4));
  const auto unpacked = unpack_archive(path, destination_);
  ASSERT_FALSE(unpacked.has_value());
  EXPECT_FALSE(unpacked.error().message.empty());
  if (GetParam() == ArchiveKind::TarGz) {
    EXPECT_TRUE(fs::exists(destination_ / "first"));  // streamed in order
  }

  write_text(path, "this is no archive at all");
  EXPECT_FALSE(unpack_archive(path, destination_).has_value());
}

TEST(UnpackKindTest, TheKindComesFromTheExactEndOfTheName) {
  EXPECT_EQ(archive_kind("/m/llama.zip"), ArchiveKind::Zip);
  EXPECT_EQ(archive_kind("/m/llama.tar.gz"), ArchiveKind::TarGz);
  EXPECT_EQ(archive_kind("/m/llama.ZIP"), std::nullopt);
  EXPECT_EQ(archive_kind("/m/llama.tgz"), std::nullopt);
  EXPECT_EQ(archive_kind("/m/llama.tar"), std::nullopt);
}

TEST(UnpackKindTest, TarModificationTimesAreKept) {
  base::testing::TempFolder folder;
  const auto path = folder.write(
      "build.tar.gz", archive_bytes(ArchiveKind::TarGz, {{.name = "f", .data = "x", .modified = 1600000000}}));
  ASSERT_EQ(unpack_archive(path, folder / "out"), Result<void>{});
  struct stat st {};
  ASSERT_EQ(::stat((folder / "out/f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1600000000);
}

class UnpackComponentsTest : public ::testing::Test {
 protected:
  base::testing::TempFolder folder_;
  const fs::path models_ = folder_ / "models";
  std::vector<FetchProgress> reports_;
  FetchReporter report_ = [this](const FetchProgress& progress) { reports_.push_back(progress); };
};

TEST_F(UnpackComponentsTest, AnArchiveWithoutAKindEndsTheStepAndStays) {
  for (const std::string name : {"llama.ZIP", "llama.tgz"}) {
    SCOPED_TRACE(name);
    Component server =
        testing::component("server", "llama", {testing::component_file(name, "x", "https://x.invalid/")});
    server.unpack = true;
    fs::create_directories(models_);
    write_text(models_ / name, archive_bytes(ArchiveKind::Zip, {{.name = "llama-server", .data = "x"}}));
    const Component* components[] = {&server};
    const auto unpacked = unpack_components(components, models_, report_);
    ASSERT_FALSE(unpacked.has_value());
    EXPECT_EQ(unpacked.error().display(), "cannot unpack " + name + ": unknown archive type");
    EXPECT_TRUE(fs::exists(models_ / name));
  }
}

TEST_F(UnpackComponentsTest, ReportsEachArchiveThenDeletesIt) {
  const std::string build = archive_bytes(ArchiveKind::Zip, {{.name = "llama-server", .data = "x"}});
  Component server =
      testing::component("server", "llama", {testing::component_file("llama.zip", build, "https://x.invalid/")});
  server.unpack = true;
  fs::create_directories(models_);
  write_text(models_ / "llama.zip", build);
  const std::string dict = archive_bytes(ArchiveKind::Zip, {{.name = "dict/words", .data = "w"}});
  ComponentFile dict_file = testing::component_file("dict.zip", dict, "https://x.invalid/");
  dict_file.unpacks_to = "dict/words";
  const Component voice =
      testing::component("voice", "voice", {testing::component_file("v.onnx", "v", "https://x.invalid/"), dict_file});
  // The voice's archive is not there (its result was): it is passed over.
  const Component* components[] = {&server, &voice};
  ASSERT_EQ(unpack_components(components, models_, report_), FetchResult<void>{});
  EXPECT_EQ(read_text(models_ / "llama/llama-server"), "x");
  EXPECT_FALSE(fs::exists(models_ / "llama.zip"));
  EXPECT_EQ(reports_, (std::vector<FetchProgress>{{"llama.zip", 0, build.size(), FetchStep::Unpack}}));
}

TEST_F(UnpackComponentsTest, AFailedArchiveEndsTheStepAndLaterOnesAreNotTouched) {
  Component first =
      testing::component("first", "first", {testing::component_file("first.zip", "x", "https://x.invalid/")});
  first.unpack = true;
  Component second =
      testing::component("second", "second", {testing::component_file("second.zip", "x", "https://x.invalid/")});
  second.unpack = true;
  fs::create_directories(models_);
  write_text(models_ / "first.zip", "damaged");
  write_text(models_ / "second.zip", archive_bytes(ArchiveKind::Zip, {{.name = "p", .data = "x"}}));
  const Component* components[] = {&first, &second};
  const auto unpacked = unpack_components(components, models_, report_);
  ASSERT_FALSE(unpacked.has_value());
  EXPECT_EQ(unpacked.error().kind, FetchError::Kind::Unpack);
  EXPECT_EQ(unpacked.error().file, "first.zip");
  EXPECT_TRUE(fs::exists(models_ / "first.zip"));
  EXPECT_TRUE(fs::exists(models_ / "second.zip"));
  EXPECT_FALSE(fs::exists(models_ / "second"));
}

class UnpackRunTest : public testing::DownloadTest {};

TEST_F(UnpackRunTest, AnInstalledUnpackedComponentIsNeitherDownloadedNorUnpacked) {
  Component server = testing::component("server", "llama", {serve("llama.zip", "never fetched")});
  server.unpack = true;
  server.executable = "llama-server";
  fs::create_directories(models_ / "llama/bin");
  write_text(models_ / "llama/bin/llama-server", "installed");
  EXPECT_EQ(run({&server}).result, FetchSummary{});
  EXPECT_TRUE(store_->requests().empty());
}

TEST_F(UnpackRunTest, ACancelDuringUnpackingDoesNotStopIt) {
  const std::string build = archive_bytes(ArchiveKind::TarGz, {{.name = "llama-server", .data = "x", .mode = 0755}});
  Component server = testing::component("server", "llama", {serve("llama.tar.gz", build)});
  server.unpack = true;
  server.executable = "llama-server";
  on_report = [this](const FetchProgress& progress) {
    if (progress.step == FetchStep::Unpack) cancel_.store(true);
  };
  EXPECT_EQ(run({&server}).result, (FetchSummary{.downloaded = 1}));
  EXPECT_EQ(read_text(models_ / "llama/llama-server"), "x");
}

TEST_F(UnpackRunTest, AVoiceDictionaryIsFetchedIntoItsFolderOnlyWhenItsResultIsMissing) {
  const std::string dict = archive_bytes(ArchiveKind::Zip, {{.name = "dict/words", .data = "words"}});
  ComponentFile dict_file = serve("dict.zip", dict);
  dict_file.unpacks_to = "dict/words";
  const Component voice = testing::component("voice", "voice", {dict_file});
  EXPECT_EQ(run({&voice}).result, (FetchSummary{.downloaded = 1}));
  EXPECT_EQ(read_text(models_ / "voice/dict/words"), "words");
  EXPECT_FALSE(fs::exists(models_ / "voice/dict.zip"));

  EXPECT_EQ(run({&voice}).result, FetchSummary{});
  EXPECT_EQ(requests_for("dict.zip").size(), 1u);
}

}  // namespace
}  // namespace tavro::models
