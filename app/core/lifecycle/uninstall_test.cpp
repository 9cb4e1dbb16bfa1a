#include "core/lifecycle/uninstall.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "core/lifecycle/entry.h"
#include "models/manifest.h"

namespace tavro::app::core {
namespace {

namespace fs = std::filesystem;
using base::testing::read_text;
using base::testing::TempFolder;
using ::testing::UnorderedElementsAre;

base::EnvLookup home_env(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    const auto found = vars.find(std::string(name));
    if (found == vars.end()) return std::nullopt;
    return found->second;
  };
}

TEST(SizeText, FollowsTheUninstallersUnits) {
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {0, ""},
      {1, "1 MB"},
      {1048576, "1 MB"},
      {1048577, "2 MB"},
      {1073741823, "1024 MB"},
      {1073741824, "1.0 GB"},
      {1073741824ull * 25 / 2, "12.5 GB"},
      {1073741824ull + 53687091, "1.0 GB"},  // 1.0499... GiB
      {1073741824ull + 53687092, "1.1 GB"},  // rounded half up
      {UINT64_MAX, "17179869184.0 GB"},      // no overflow on the way
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(size_text(bytes), text) << bytes;
}

TEST(CatalogueFilesRemove, TakesOnlyTheCataloguesNamesAndTheFolderOnlyWhenEmpty) {
  const std::vector<CatalogueFiles> catalogue = {
      {.dir = "parakeet", .files = {"model.onnx"}},
      {.dir = "", .files = {"translate.gguf"}},
  };
  TempFolder outside{"tavro-outside"};
  outside.write("theirs.bin", "kept");
  struct Case {
    std::string name;
    bool users_file;
    bool removed;
  };
  for (const Case& c : {Case{"only the catalogue's", false, true}, Case{"beside the user's", true, false}}) {
    TempFolder t{"tavro-models"};
    const fs::path models = t / "models";
    fs::create_directories(models / "parakeet");
    base::testing::write_text(models / "parakeet" / "model.onnx", "weights");
    base::testing::write_text(models / "translate.gguf.part", "half");
    fs::create_symlink(outside / "theirs.bin", models / "translate.gguf");  // goes as a link
    if (c.users_file) base::testing::write_text(models / "notes.txt", "mine");
    EXPECT_EQ(catalogue_files_remove(models, catalogue), c.removed) << c.name;
    EXPECT_EQ(fs::exists(models), !c.removed) << c.name;
    EXPECT_FALSE(fs::exists(fs::symlink_status(models / "translate.gguf"))) << c.name;
    EXPECT_FALSE(fs::exists(models / "parakeet")) << c.name;
    EXPECT_EQ(fs::exists(models / "notes.txt"), c.users_file) << c.name;
  }
  EXPECT_EQ(read_text(outside / "theirs.bin"), "kept");
  EXPECT_TRUE(catalogue_files_remove(outside / "missing", catalogue));
}

TEST(FolderEmpty, LeavesTheFolderAndNeverEntersALink) {
  TempFolder t{"tavro-empty"};
  TempFolder outside{"tavro-outside"};
  outside.write("keep.txt", "mine");
  fs::create_directories(t / "data" / "sub" / "deeper");
  base::testing::write_text(t / "data" / "sub" / "deeper" / "a.txt", "a");
  base::testing::write_text(t / "data" / "b.txt", "b");
  fs::create_directory_symlink(outside.path(), t / "data" / "linked");
  fs::create_directory_symlink(outside.path(), t / "link-to-outside");

  folder_empty(t / "data");
  folder_empty(t / "link-to-outside");  // a link in the folder's place: not entered

  EXPECT_TRUE(fs::is_directory(t / "data"));
  EXPECT_TRUE(fs::is_empty(t / "data"));
  EXPECT_EQ(read_text(outside / "keep.txt"), "mine");
}

TEST(PathSame, ComparesNormalisedPathsExactly) {
  EXPECT_TRUE(path_same("/home/u/models/", "/home/u/models"));
  EXPECT_TRUE(path_same("/home/u/./x/../models", "/home/u/models"));
  EXPECT_FALSE(path_same("/home/u/Models", "/home/u/models"));
  EXPECT_FALSE(path_same("/home/u\\models", "/home/u/models"));  // "\\" is part of a name here
}

TEST(EntryChoice, OnlyTheExactUninstallWordsWithTheirArgumentsUninstall) {
  struct Case {
    std::vector<std::string> args;
    EntryMode mode;
  };
  const std::vector<Case> cases = {
      {{}, EntryMode::Run},
      {{"--uninstall-delete"}, EntryMode::UninstallDelete},
      {{"--uninstall-delete", "more"}, EntryMode::Run},
      {{"--UNINSTALL-DELETE"}, EntryMode::Run},
      {{"--uninstall-size"}, EntryMode::Run},
      {{"--uninstall-size", "out.txt"}, EntryMode::UninstallSize},
      {{"--uninstall-size", "a", "b"}, EntryMode::Run},
      {{"\xff\xfe", "--uninstall-delete"}, EntryMode::Run},
      {{"--something-else"}, EntryMode::Run},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(entry_choice(c.args).mode, c.mode) << ::testing::PrintToString(c.args);
  }
  EXPECT_EQ(entry_choice(std::vector<std::string>{"--uninstall-size", "out.txt"}).size_file, fs::path("out.txt"));
}

TEST(UninstallRoots, OnlyAbsoluteVariablesCount) {
  EXPECT_FALSE(uninstall_roots(home_env({})));
  EXPECT_FALSE(uninstall_roots(home_env({{"HOME", ""}})));
  EXPECT_FALSE(uninstall_roots(home_env({{"HOME", "relative/home"}})));
  // A relative XDG folder is ignored, and HOME's folder is used instead.
  const auto roots = uninstall_roots(home_env({{"HOME", "/h"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_DATA_HOME", "/d"}}));
  ASSERT_TRUE(roots);
  EXPECT_EQ(roots->config, fs::path("/h/.config"));
  EXPECT_EQ(roots->data, fs::path("/d"));
  // The XDG folders alone are a usable home.
  EXPECT_TRUE(uninstall_roots(home_env({{"XDG_CONFIG_HOME", "/c"}, {"XDG_DATA_HOME", "/d"}})));
  EXPECT_FALSE(uninstall_roots(home_env({{"XDG_CONFIG_HOME", "/c"}})));
}

// A private home with the program's two folders.
class UninstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(home_.path().empty());
    fs::create_directories(config_folder());
    fs::create_directories(data_folder());
  }
  fs::path config_root() const { return home_ / ".config"; }
  fs::path data_root() const { return home_ / ".local" / "share"; }
  fs::path config_folder() const { return config_root() / "tavro"; }
  fs::path data_folder() const { return data_root() / "tavro"; }
  base::EnvLookup env() const { return home_env({{"HOME", home_.path().string()}}); }

  // measured: the size text "--uninstall-size" writes, or "<failed>".
  std::string measured() {
    const fs::path out = home_ / "size.txt";
    EntryChoice choice{.mode = EntryMode::UninstallSize, .size_file = out};
    if (uninstall_run(choice, env()) != 0) return "<failed>";
    return read_text(out);
  }

  TempFolder home_{"tavro-uninstall"};
};

TEST_F(UninstallTest, TheSizeTextCountsBothFolders) {
  EXPECT_EQ(measured(), "");  // empty folders: 0 bytes, an empty file
  EXPECT_TRUE(fs::exists(home_ / "size.txt"));

  base::testing::write_text(data_folder() / "one", "x");
  EXPECT_EQ(measured(), "1 MB");

  fs::remove(data_folder() / "one");
  fs::create_directories(config_folder() / "deep" / "er");
  const auto big = config_folder() / "deep" / "er" / "big";
  base::testing::write_text(big, "");
  fs::resize_file(big, 1073741824);  // sparse: the length counts, not the blocks
  EXPECT_EQ(measured(), "1.0 GB");
}

TEST_F(UninstallTest, LinksAreMeasuredAndRemovedAsLinksNeverFollowed) {
  TempFolder outside{"tavro-outside"};
  const auto kept = outside.sized("precious", 5 * 1048576);
  fs::create_directory_symlink(outside.path(), data_folder() / "elsewhere");
  fs::create_symlink(kept, config_folder() / "file-link");

  // Only the links' own lengths count: a few bytes, one started MiB.
  EXPECT_EQ(measured(), "1 MB");

  EXPECT_EQ(uninstall_run({.mode = EntryMode::UninstallDelete}, env()), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(config_folder())));
  EXPECT_FALSE(fs::exists(fs::symlink_status(data_folder())));
  EXPECT_EQ(fs::file_size(kept), 5 * 1048576u);
  EXPECT_TRUE(fs::exists(config_root()));  // only the program's own folder goes
}

TEST_F(UninstallTest, NoUsableHomeTouchesNothingInEitherMode) {
  base::testing::write_text(data_folder() / "keep", "x");
  const fs::path out = home_ / "size.txt";
  // As the process sees it from a home folder: relative variables point at the current folder.
  for (const auto& vars : std::vector<std::map<std::string, std::string>>{
           {}, {{"HOME", ""}}, {{"HOME", "."}, {"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", ""}}}) {
    EXPECT_EQ(uninstall_run({.mode = EntryMode::UninstallDelete}, home_env(vars)), 1);
    EXPECT_EQ(uninstall_run({.mode = EntryMode::UninstallSize, .size_file = out}, home_env(vars)), 1);
  }
  EXPECT_TRUE(fs::exists(data_folder() / "keep"));
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(UninstallTest, ASizeFileThatCannotBeWrittenGivesOne) {
  EXPECT_EQ(uninstall_run({.mode = EntryMode::UninstallSize, .size_file = home_ / "missing" / "size.txt"}, env()), 1);
}

TEST_F(UninstallTest, EachOfTheProgramsFoldersIsListedOnce) {
  EXPECT_EQ(uninstall_targets(config_root(), data_root()).folders,
            (std::vector<fs::path>{config_folder(), data_folder()}));
  // XDG_DATA_HOME set to the configuration root: one folder, not the same one twice.
  EXPECT_EQ(uninstall_targets(config_root(), config_root()).folders, std::vector<fs::path>{config_folder()});
}

TEST_F(UninstallTest, TheModelsFolderOfTheSettingsCountsOnlyOutsideTheProgramsFolders) {
  TempFolder models{"tavro-models"};
  const auto settings_with = [&](const std::string& dir) {
    base::testing::write_text(config_folder() / "config.json", "{\"models_dir\": \"" + dir + "\"}");
    return uninstall_targets(config_root(), data_root()).models_folder;
  };
  EXPECT_EQ(settings_with("  " + models.path().string() + "/ "), models.path());
  EXPECT_EQ(settings_with((data_folder() / "models").string()), std::nullopt);
  EXPECT_EQ(settings_with(data_folder().string()), std::nullopt);
  EXPECT_EQ(settings_with("relative/models"), std::nullopt);
  EXPECT_EQ(settings_with(""), std::nullopt);
  base::testing::write_text(config_folder() / "config.json", "{\"models_dir\": 5}");  // the reader refuses it
  EXPECT_EQ(uninstall_targets(config_root(), data_root()).models_folder, std::nullopt);
  fs::remove(config_folder() / "config.json");
  EXPECT_EQ(uninstall_targets(config_root(), data_root()).models_folder, std::nullopt);
}

TEST_F(UninstallTest, OnlyTheCataloguesNamesInsideTheModelsFolderAreRemoved) {
  TempFolder models{"tavro-models"};
  const UninstallSet set{.folders = {config_folder(), data_folder()}, .models_folder = models.path()};
  const std::vector<CatalogueFiles> catalogue = {
      {.dir = "parakeet", .files = {"model.onnx"}},                   // a folder: the folder only
      {.dir = "", .files = {"translate.gguf"}},                       // loose files and their downloads
      {.dir = "whisper", .files = {"whisper.zip"}, .unpack = true},   // the folder and its archive
      {.dir = "..", .files = {"../escape", "/etc/passwd", "", "."}},  // never outside, never the folder itself
  };
  const fs::path x = models.path();
  const auto paths = uninstall_paths(set, catalogue);
  EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
  EXPECT_THAT(
      paths, UnorderedElementsAre(config_folder(), data_folder(), x / "parakeet", x / "translate.gguf",
                                  x / "translate.gguf.part", x / "whisper", x / "whisper.zip", x / "whisper.zip.part"));

  models.write("mine.txt", "the user's own file");
  fs::create_directory(x / "parakeet");
  models.write("translate.gguf", "weights");
  uninstall_delete(set, catalogue);
  EXPECT_FALSE(fs::exists(x / "parakeet"));
  EXPECT_FALSE(fs::exists(x / "translate.gguf"));
  EXPECT_TRUE(fs::exists(x / "mine.txt"));
}

TEST(UninstallCatalogue, NamesEveryComponentOfTheProgramsCatalogue) {
  const std::vector<CatalogueFiles> catalogue = uninstall_catalogue();
  ASSERT_EQ(catalogue.size(), models::manifest().components.size());
  const auto endpoint =
      std::find_if(catalogue.begin(), catalogue.end(), [](const CatalogueFiles& c) { return c.dir == "endpoint"; });
  ASSERT_NE(endpoint, catalogue.end());
  EXPECT_THAT(endpoint->files, ::testing::Contains("smart-turn-v3.1-cpu.onnx"));
}

TEST(FolderSize, CountsWithoutFollowingLinks) {
  TempFolder folder{"tavro-size"};
  EXPECT_EQ(folder_size(folder / "missing"), 0u);
  folder.write("a", "12345");
  fs::create_directories(folder / "sub" / "subsub");
  folder.write("sub/subsub/b", "123");
  fs::create_symlink("a", folder / "link");  // a link's own length: 1
  EXPECT_EQ(folder_size(folder / "a"), 5u);
  EXPECT_EQ(folder_size(folder / "link"), 1u);
  EXPECT_EQ(folder_size(folder.path()), 9u);
}

}  // namespace
}  // namespace tavro::app::core
