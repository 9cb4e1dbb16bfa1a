#include "assets/request_path.h"

#include <set>

#include <gtest/gtest.h>

namespace tavro::app::assets {
namespace {

const std::set<std::string, std::less<>> kAssets = {
    "/index.html",       "/settings.html",   "/room.html",
    "/pages/index.html", "/shared/kit.js",   "/fonts/PretendardVariable.woff2",
    "/i18n/ko.json",     "/captions/줄.css",
};

std::optional<std::string> served(std::string_view encoded) {
  return request_asset_path(encoded, [](std::string_view key) { return kAssets.contains(key); });
}

TEST(RequestAssetPath, FindsTheAssetOrFallsBackForPageAddressesOnly) {
  struct Case {
    std::string request;
    std::optional<std::string> asset;
  };
  const std::vector<Case> cases = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/settings", "/settings.html"},
      {"/settings/", "/settings.html"},  // one trailing "/" is dropped
      {"/settings.html", "/settings.html"},
      {"/pages", "/pages/index.html"},
      {"/shared/kit.js", "/shared/kit.js"},
      {"/%73hared/kit.js", "/shared/kit.js"},  // escapes are decoded
      {"/captions/%EC%A4%84.css", "/captions/줄.css"},
      {"/nowhere", "/index.html"},  // a page address nobody has is the captions page
      {"/deep/no/page", "/index.html"},
      // A missing file is not found, not the captions page with success.
      {"/shared/missing.js", std::nullopt},
      {"/missing.css", std::nullopt},
      {"/i18n/xx.json", std::nullopt},
      {"/fonts/Other.woff2", std::nullopt},
      {"/setings.html", std::nullopt},
      {"/favicon.ico", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(served(c.request), c.asset) << c.request;
}

TEST(RequestAssetPath, PathsThatCannotNameAnAssetAreNotFound) {
  for (const char* request : {
           "/%00",                 // NUL
           "/shared%2Fkit.js",     // an escaped "/"
           "/shared%2fkit.js",     //
           "/shared%5Ckit.js",     // an escaped backslash
           "/shared\\kit.js",      // a backslash
           "/%FF%FE",              // not UTF-8
           "/%C0%AF",              // an overlong "/"
           "/%ED%A0%80",           // a surrogate
           "/../settings.html",    // leaving the root
           "/shared/../settings",  //
           "/shared/./kit.js",     //
           "/shared//kit.js",      // an empty segment
           "//settings",           //
           "/%",                   // malformed escapes
           "/%4",                  //
           "/%zz",                 //
           "/settings%",           //
       }) {
    EXPECT_EQ(served(request), std::nullopt) << request;
  }
}

TEST(RequestPathDecode, GivesThePathWithoutItsLeadingSlash) {
  EXPECT_EQ(request_path_decode("/"), "index.html");
  EXPECT_EQ(request_path_decode("/a%20b/c.js"), "a b/c.js");
  EXPECT_EQ(request_path_decode("/a/"), "a");
  EXPECT_EQ(request_path_decode("/a//"), std::nullopt);
}

}  // namespace
}  // namespace tavro::app::assets
