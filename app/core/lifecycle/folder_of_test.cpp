#include "core/lifecycle/folder_of.h"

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

}  // namespace
}  // namespace tavro::app::core
