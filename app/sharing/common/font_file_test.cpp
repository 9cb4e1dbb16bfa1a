#include "sharing/common/font_file.h"

#include <string>

#include <gtest/gtest.h>

#include "assets/asset_map.h"
#include "embedded/web_assets.h"

namespace tavro::app::sharing {
namespace {

TEST(FontFile, ServesThePageFontsByteForByteUnderTheirOwnNames) {
  for (const std::string_view name : kFontNames) {
    const std::optional<std::string> page_font =
        assets::asset_bytes(embedded::web_assets(), "/fonts/" + std::string(name));
    ASSERT_TRUE(page_font) << name;
    const std::optional<std::string_view> served = font_file(name);
    ASSERT_TRUE(served) << name;
    EXPECT_EQ(*served, *page_font) << name;
    EXPECT_TRUE(served->starts_with("wOF2")) << name;
  }
}

TEST(FontFile, KnowsNoOtherName) {
  for (const std::string_view name :
       {"", "nunitovariable-latin.woff2", "NunitoVariable.woff2", "fonts/PretendardVariable.woff2",
        "../PretendardVariable.woff2", "PretendardVariable.woff2/", "PretendardVariable.woff2%00", "LICENSE-nunito.txt",
        "PretendardVariable.woff"})
    EXPECT_FALSE(font_file(name)) << name;
}

TEST(FontAnswer, AFontIsServedAsItIsAndAMissingOneAsAnUnknownRoute) {
  EXPECT_EQ(font_answer(std::string_view("wOF2\0x", 6)),
            (net::HttpReply{"200 OK", "font/woff2", std::string("wOF2\0x", 6)}));
  EXPECT_EQ(font_answer(std::string_view()), (net::HttpReply{"200 OK", "font/woff2", ""}));
  EXPECT_EQ(font_answer(std::nullopt), (net::HttpReply{"404 Not Found", "text/plain; charset=utf-8", "Not found"}));
}

}  // namespace
}  // namespace tavro::app::sharing
