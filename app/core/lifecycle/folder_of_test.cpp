#include "core/lifecycle/folder_of.h"

#include <map>

#include <gtest/gtest.h>

namespace tavro::app::core {
namespace {

TEST(FolderOf, TheParentTheCurrentFolderOrTheFallback) {
  EXPECT_EQ(folder_of(std::filesystem::path("/home/me/.config/tavro/config.json"), "/fallback"),
            "/home/me/.config/tavro");
  EXPECT_EQ(folder_of(std::filesystem::path("tavro/config.json"), "/fallback"), "tavro");
  EXPECT_EQ(folder_of(std::filesystem::path("config.json"), "/fallback"), ".");
  EXPECT_EQ(folder_of(std::nullopt, "/fallback"), "/fallback");
}

TEST(StateFolder, BesideAChosenSettingsFileElseTheDataFolder) {
  const base::UserFolders folders{"/h/.config", "/h/.local/share", "/h/.cache", "/run/user/1"};
  const std::vector<std::pair<std::optional<std::string>, std::filesystem::path>> cases = {
      {std::nullopt, "/h/.local/share/tavro"},  {"", "/h/.local/share/tavro"},
      {"alt.json", "/h/.config/tavro"},  // a relative name lies in the configuration folder
      {"sub/alt.json", "/h/.config/tavro/sub"}, {"/elsewhere/alt.json", "/elsewhere"},
  };
  for (const auto& [value, folder] : cases) {
    const base::EnvLookup env = [&](std::string_view name) -> std::optional<std::string> {
      return name == "TAVRO_CONFIG" ? value : std::nullopt;
    };
    EXPECT_EQ(state_folder(env, folders), folder) << value.value_or("(unset)");
  }
}

}  // namespace
}  // namespace tavro::app::core
