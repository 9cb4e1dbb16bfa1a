#include "assets/content_type.h"

#include <gtest/gtest.h>

namespace tavro::app::assets {
namespace {

TEST(ContentTypeFor, TheSixKindsOfAssetAndNothingElse) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/INDEX.HTML", "text/html; charset=utf-8"},
      {"/shared/kit.css", "text/css; charset=utf-8"},
      {"/shared/kit.js", "text/javascript; charset=utf-8"},
      {"/i18n/ko.json", "application/json; charset=utf-8"},
      {"/fonts/OFL.txt", "text/plain; charset=utf-8"},
      {"/fonts/PretendardVariable.woff2", "font/woff2"},
      {"/icons/icon.png", "application/octet-stream"},
      {"/settings", "application/octet-stream"},
      {"/shared.js/readme", "application/octet-stream"},  // the extension is the last segment's
      {"/.js", "application/octet-stream"},
      {"/kit.js.map", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
}

TEST(PathHasExtension, OnlyTheLastSegmentCounts) {
  EXPECT_TRUE(path_has_extension("a/b.c"));
  EXPECT_TRUE(path_has_extension("b.tar.gz"));
  EXPECT_FALSE(path_has_extension("a.b/c"));
  EXPECT_FALSE(path_has_extension(".hidden"));
  EXPECT_FALSE(path_has_extension("settings"));
  EXPECT_FALSE(path_has_extension(""));
}

}  // namespace
}  // namespace tavro::app::assets
