#include "core/lifecycle/config_migrate.h"

#include <sys/stat.h>

#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/json.h"
#include "base/testing/temp_folder.h"

namespace tavro::app::core {
namespace {

namespace fs = std::filesystem;
using base::testing::read_text;
using base::testing::TempFolder;
using base::testing::write_text;
using nlohmann::json;

constexpr std::string_view kEarlier = "tavro-earlier";

// An earlier release's folders in a private home: <config>/tavro-earlier and <data>/tavro-earlier, the current
// ones <config>/tavro and <data>/tavro.
class ConfigMigrateTest : public ::testing::Test {
 protected:
  fs::path config_root() const { return home / "config"; }
  fs::path data_root() const { return home / "data"; }
  fs::path old_config() const { return config_root() / kEarlier; }
  fs::path old_data() const { return data_root() / kEarlier; }
  fs::path new_config() const { return config_root() / "tavro"; }
  fs::path new_data() const { return data_root() / "tavro"; }
  fs::path marker(const fs::path& folder) const { return folder / ".moved-from-tavro-earlier"; }
  base::UserFolders program() const {
    return base::program_folders({config_root(), data_root(), home / "cache", home / "runtime"});
  }
  base::EnvLookup env() const {
    return [vars = vars](std::string_view name) -> std::optional<std::string> {
      const auto found = vars.find(std::string(name));
      if (found == vars.end()) return std::nullopt;
      return found->second;
    };
  }
  static void put(const fs::path& file, std::string_view text) {
    fs::create_directories(file.parent_path());
    write_text(file, text);
  }
  static json settings_of(const fs::path& file) { return *base::parse_json(read_text(file)); }
  std::vector<FolderMove> migrate(const RenameFile& rename = rename_file) {
    return config_migrate(env(), program(), kEarlier, rename);
  }

  TempFolder home{"tavro-migrate"};
  std::map<std::string, std::string> vars;
};

TEST_F(ConfigMigrateTest, AFirstStartRenamesTheOldFoldersAndPointsThePathSettingsIntoTheNewOnes) {
  const std::string old_models = (old_data() / "models").string();
  const std::string outside = (home / "elsewhere" / "a.bin").string();
  const json old_settings = {
      {"notice_accepted", true},
      {"models_dir", old_models},
      {"notes_dir", "  " + (old_data() / "notes").string() + "\t"},               // blanks around it go
      {"asr_model", (data_root() / "tavro-earlier-backup" / "m.onnx").string()},  // not inside: whole names
      {"translation_model", 7},                                                   // not a text: left
      {"speaker_model", "   "},
      {"speed_measured_for", outside + "|" + old_models + "/asr| " + outside},
  };
  put(old_config() / "config.json", old_settings.dump());
  put(old_data() / "models" / "asr" / "model.onnx", "weights");
  put(old_data() / "notes" / "2026-12-31.json", "{}");

  const auto moves = migrate();

  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].new_folder, new_config());
  EXPECT_EQ(moves[1].new_folder, new_data());
  EXPECT_FALSE(fs::exists(old_config()));
  EXPECT_FALSE(fs::exists(old_data()));
  EXPECT_TRUE(fs::exists(marker(new_config())));
  EXPECT_TRUE(fs::exists(marker(new_data())));
  EXPECT_EQ(read_text(new_data() / "models" / "asr" / "model.onnx"), "weights");
  const json moved = settings_of(new_config() / "config.json");
  EXPECT_EQ(moved["models_dir"], (new_data() / "models").string());
  EXPECT_EQ(moved["notes_dir"], (new_data() / "notes").string());
  EXPECT_EQ(moved["asr_model"], old_settings["asr_model"]);
  EXPECT_EQ(moved["translation_model"], 7);
  EXPECT_EQ(moved["speaker_model"], "   ");
  // Only the middle piece lay in the old folder; the others stay byte for byte, their blanks included.
  EXPECT_EQ(moved["speed_measured_for"], outside + "|" + (new_data() / "models" / "asr").string() + "| " + outside);
  EXPECT_EQ(fs::status(new_config() / "config.json").permissions() & fs::perms::all, base::kPrivateFile);
  EXPECT_EQ(read_text(new_config() / "config.json").substr(0, 4), "{\n  ");  // two-space JSON

  // A second start, even with the old folder back, changes nothing.
  put(old_config() / "config.json", R"({"models_dir": "/x"})");
  const std::string before = read_text(new_config() / "config.json");
  EXPECT_TRUE(migrate().empty());
  EXPECT_EQ(read_text(new_config() / "config.json"), before);
  EXPECT_TRUE(fs::exists(old_config() / "config.json"));
}

TEST_F(ConfigMigrateTest, NothingMovesWhenTheSettingsFileIsChosenOrNoEarlierNameIsKnown) {
  put(old_config() / "config.json", R"({"notice_accepted": true})");
  for (const std::string value : {"", "/somewhere/alt.json"}) {
    vars["TAVRO_CONFIG"] = value;
    EXPECT_TRUE(migrate().empty()) << value;
  }
  vars.clear();
  for (const std::string_view earlier : {"", ".", "..", "a/b"}) {
    EXPECT_TRUE(config_migrate(env(), program(), earlier).empty()) << earlier;
  }
  EXPECT_TRUE(fs::exists(old_config() / "config.json"));
  EXPECT_FALSE(fs::exists(new_config()));
}

TEST_F(ConfigMigrateTest, AcceptedCurrentSettingsOnlyGetTheMarker) {
  put(new_config() / "config.json", R"({"notice_accepted": true, "models_dir": ""})");
  put(old_config() / "config.json", R"({"models_dir": "/old/models"})");
  put(old_config() / "glossaries.txt", "term");

  EXPECT_TRUE(migrate().empty());
  EXPECT_TRUE(fs::exists(marker(new_config())));
  EXPECT_TRUE(fs::exists(old_config() / "glossaries.txt"));
  EXPECT_FALSE(fs::exists(new_config() / "glossaries.txt"));
  EXPECT_EQ(settings_of(new_config() / "config.json")["models_dir"], "");
}

TEST_F(ConfigMigrateTest, FreshCurrentSettingsAreFilledFromTheOldOnesAndTheRestIsMerged) {
  put(new_config() / "config.json", R"({"theme": "dark", "models_dir": null, "notes_dir": " ", "mode": "room"})");
  put(new_config() / "glossaries.txt", "mine");
  put(new_config() / "packs" / "new.txt", "new");
  put(old_config() / "config.json",
      R"({"theme": "light", "models_dir": "/m", "notes_dir": "/n", "mode": "captions", "auto_listen": true})");
  put(old_config() / "glossaries.txt", "old");
  put(old_config() / "packs" / "old.txt", "old");
  put(old_config() / "ducked.json", "[]");

  const auto moves = migrate();

  ASSERT_EQ(moves.size(), 1u);
  const json merged = settings_of(new_config() / "config.json");
  EXPECT_EQ(merged, json::parse(R"({"theme": "dark", "models_dir": "/m", "notes_dir": "/n", "mode": "room",
                                    "auto_listen": true})"));
  EXPECT_FALSE(fs::exists(old_config() / "config.json"));
  EXPECT_EQ(read_text(new_config() / "glossaries.txt"), "mine");
  EXPECT_EQ(read_text(old_config() / "glossaries.txt"), "old");  // taken: stays where it was
  EXPECT_EQ(read_text(new_config() / "packs" / "old.txt"), "old");
  EXPECT_EQ(read_text(new_config() / "ducked.json"), "[]");
  EXPECT_TRUE(fs::exists(old_config()));  // not empty: it remains
  EXPECT_TRUE(fs::exists(marker(new_config())));
}

TEST_F(ConfigMigrateTest, OldSettingsThatAreNotAnObjectAreNeitherMergedNorRewritten) {
  const std::vector<std::string> texts = {"{ not json", "[1, 2]", "\"text\"",
                                          "{\"models_dir\": \"" + std::string(5 * 1024 * 1024, 'x') + "\"}"};
  for (const std::string& text : texts) {
    TempFolder one{"tavro-migrate-bad"};
    const base::UserFolders folders =
        base::program_folders({one / "config", one / "data", one / "cache", one / "runtime"});
    put(one / "config" / "tavro" / "config.json", R"({"models_dir": null})");
    put(one / "config" / "tavro-earlier" / "config.json", text);
    ASSERT_EQ(config_migrate(env(), folders, kEarlier).size(), 1u);
    EXPECT_EQ(read_text(one / "config" / "tavro" / "config.json"), R"({"models_dir": null})") << text.substr(0, 20);
    EXPECT_EQ(read_text(one / "config" / "tavro-earlier" / "config.json"), text);
  }
}

TEST_F(ConfigMigrateTest, ACopyTakesLinksAsLinksAndNeverReachesThroughThem) {
  TempFolder outside{"tavro-outside"};
  outside.write("private.txt", "not the program's");
  put(old_data() / "notes" / "a.json", "{}");
  fs::create_directory_symlink(outside.path(), old_data() / "linked");
  fs::create_symlink(outside / "private.txt", old_data() / "file-link");
  const RenameFile refuse = [](const fs::path&, const fs::path&) { return false; };

  ASSERT_EQ(migrate(refuse).size(), 1u);

  EXPECT_TRUE(fs::is_symlink(new_data() / "linked"));
  EXPECT_EQ(fs::read_symlink(new_data() / "linked"), outside.path());
  EXPECT_TRUE(fs::is_symlink(new_data() / "file-link"));
  EXPECT_EQ(read_text(new_data() / "notes" / "a.json"), "{}");
  EXPECT_TRUE(fs::exists(old_data() / "notes" / "a.json"));  // a copy leaves the old folder
  EXPECT_TRUE(fs::exists(marker(new_data())));
  EXPECT_EQ(read_text(outside / "private.txt"), "not the program's");
}

TEST_F(ConfigMigrateTest, AFailedCopyRemovesOnlyWhatItMadeAndTheNextStartRetries) {
  TempFolder outside{"tavro-outside"};
  outside.write("private.txt", "not the program's");
  put(old_data() / "models" / "m.onnx", "weights");
  fs::create_directory_symlink(outside.path(), old_data() / "linked");
  ASSERT_EQ(::mkfifo((old_data() / "pipe").c_str(), 0600), 0);  // cannot be copied
  const RenameFile refuse = [](const fs::path&, const fs::path&) { return false; };

  EXPECT_TRUE(migrate(refuse).empty());
  EXPECT_FALSE(fs::exists(fs::symlink_status(new_data())));
  EXPECT_EQ(read_text(old_data() / "models" / "m.onnx"), "weights");
  EXPECT_EQ(read_text(outside / "private.txt"), "not the program's");

  ASSERT_EQ(migrate().size(), 1u);  // the rename works this time
  EXPECT_EQ(read_text(new_data() / "models" / "m.onnx"), "weights");
  EXPECT_TRUE(fs::exists(marker(new_data())));
}

TEST_F(ConfigMigrateTest, AMergeLeavesLinksInEitherFolderAsLinks) {
  TempFolder outside{"tavro-outside"};
  fs::create_directories(outside / "models");
  outside.write("models/keep.bin", "theirs");
  put(new_config() / "config.json", "{}");
  fs::create_directories(new_data());
  fs::create_directory_symlink(outside / "models", new_data() / "models");  // the user's own link
  put(old_data() / "models" / "m.onnx", "weights");

  ASSERT_EQ(migrate().size(), 1u);
  EXPECT_TRUE(fs::is_symlink(new_data() / "models"));
  EXPECT_FALSE(fs::exists(outside / "models" / "m.onnx"));  // not merged through the link
  EXPECT_EQ(read_text(old_data() / "models" / "m.onnx"), "weights");
}

TEST(PathValueRebase, WholeComponentsOfTheFirstMoveThatApplies) {
  const std::vector<FolderMove> moves = {{"/h/.config/old", "/h/.config/tavro"}, {"/h/.local/old", "/h/.local/tavro"}};
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"/h/.config/old/models/x.onnx", "/h/.config/tavro/models/x.onnx"},
      {"/h/.config/old", "/h/.config/tavro"},
      {" \t/h/.local/old/notes\u3000", "/h/.local/tavro/notes"},
      {"/h/.config/old-backup/x", std::nullopt},
      {"/h/.config/Old/x", std::nullopt},  // letter case tells names apart here
      {"/h/.config\\old\\x", std::nullopt},
      {"h/.config/old/x", std::nullopt},
      {"", std::nullopt},
      {" \u00a0 ", std::nullopt},
  };
  for (const auto& [text, rebased] : cases) EXPECT_EQ(path_value_rebase(text, moves), rebased) << text;
}

TEST(FolderCopyAll, FailsOnWhatItCannotCopyAndOnAMissingSource) {
  TempFolder t{"tavro-copy"};
  EXPECT_FALSE(folder_copy_all(t / "missing", t / "to"));
  fs::create_directories(t / "from");
  ASSERT_EQ(::mkfifo((t / "from" / "pipe").c_str(), 0600), 0);
  EXPECT_FALSE(folder_copy_all(t / "from", t / "to"));
}

}  // namespace
}  // namespace tavro::app::core
