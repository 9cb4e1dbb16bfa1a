#include "core/program_settings/models_folder.h"

#include <gtest/gtest.h>

#include "core/app.h"
#include "core/testing/test_app.h"

namespace tavro::app::core {
namespace {
namespace fs = std::filesystem;

TEST(ModelsDirResolve, ThePagesFolderThenTheSettingThenTheDataFolder) {
  testing::TestApp t;
  App& app = t.make();
  const fs::path fallback = t.home / "data" / "tavro" / "models";
  settings::Settings settings;
  const std::tuple<std::optional<std::string_view>, std::string, fs::path> cases[] = {
      {"/srv/models", "/home/u/models", "/srv/models"},
      {" /srv/models ", "", " /srv/models "},  // kept as given
      {"   ", "/home/u/models", "/home/u/models"},
      {std::nullopt, "/home/u/models", "/home/u/models"},
      {"", "  ", fallback},  // a blank override and setting fall through
      {std::nullopt, "", fallback},
      {"D:/Models", "", "D:/Models"},  // "/" is this system's separator
  };
  for (const auto& [override, setting, expected] : cases) {
    settings.models_dir = setting;
    EXPECT_EQ(models_dir_resolve(app, settings, override), expected) << override.value_or("(none)") << setting;
  }
}

TEST(FolderChosenHere, TheFolderInForceTheSettingOrOnePickedInThisWindow) {
  testing::TestApp t;
  App& app = t.make();
  settings::Settings settings;
  const fs::path in_force = t.home / "data" / "tavro" / "models";
  EXPECT_TRUE(folder_chosen_here(app, "setup", settings, in_force.string()));
  EXPECT_TRUE(folder_chosen_here(app, "setup", settings, in_force.string() + "/"));
  EXPECT_TRUE(folder_chosen_here(app, "setup", settings, (t.home / "data" / "tavro" / "." / "models").string()));
  settings.models_dir = "/srv/models";
  EXPECT_TRUE(folder_chosen_here(app, "setup", settings, "/srv/models"));
  EXPECT_FALSE(folder_chosen_here(app, "setup", settings, in_force.string()));  // no longer in force
  for (const char* refused : {"", "  ", "models", "/srv", "/srv/models/..", "/tmp"}) {
    EXPECT_FALSE(folder_chosen_here(app, "setup", settings, refused)) << refused;
  }
  app.picked_paths().remember("settings", "/tmp");
  EXPECT_FALSE(folder_chosen_here(app, "setup", settings, "/tmp"));
  app.picked_paths().remember("setup", "/tmp");
  EXPECT_TRUE(folder_chosen_here(app, "setup", settings, "/tmp"));
}

}  // namespace
}  // namespace tavro::app::core
