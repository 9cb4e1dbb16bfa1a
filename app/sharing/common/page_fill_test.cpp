#include "sharing/common/page_fill.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::app::sharing {
namespace {

TEST(PageFill, ReplacesEveryKnownPlaceholderInOnePass) {
  const PageValues values = {{"a", "1"}, {"b", "{a}"}, {"base", "/t/"}, {"languages", "<button>"}};
  struct Case {
    std::string page;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"{a}{a} {a}", "11 1"},
      {"x{b}y", "x{a}y"},  // what is put in is never read again
      {"{unknown}{a}", "{unknown}1"},
      {"{{a}}", "{1}"},
      {"{", "{"},
      {"}{a", "}{a"},
      {"{base}viewer.js", "/t/viewer.js"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(page_fill(c.page, values), c.want) << c.page;
}

TEST(HtmlEscape, EscapesFiveCharactersAmpersandFirst) {
  EXPECT_EQ(html_escape(R"(Tom & "Jerry" <b>O'Neil</b>)"), "Tom &amp; &quot;Jerry&quot; &lt;b&gt;O&#39;Neil&lt;/b&gt;");
  EXPECT_EQ(html_escape("&amp;"), "&amp;amp;");
  EXPECT_EQ(html_escape("{base} 회의"), "{base} 회의");
  EXPECT_EQ(html_escape(""), "");
}

TEST(PageFillMade, ShowsTheServerWordsOnlyWhenTranslationRunsOnAServer) {
  for (const bool server : {false, true}) {
    PageValues values;
    page_fill_made(values, "local & ok", "server <x>", server);
    EXPECT_EQ(values.at("made"), server ? "server &lt;x&gt;" : "local &amp; ok");
    EXPECT_EQ(values.at("on_server"), server ? "1" : "0");
    EXPECT_EQ(values.at("made_local"), "local &amp; ok");
    EXPECT_EQ(values.at("made_server"), "server &lt;x&gt;");
  }
}

TEST(PageFillLook, PutsTheFourWords) {
  PageValues values;
  page_fill_look(values, {"rounded", "wide", "yellow", "light"});
  EXPECT_EQ(page_fill("{font} {spacing} {contrast} {theme}", values), "rounded wide yellow light");
}

TEST(PageTheme, KeepsExactlyLightOrDark) {
  const std::vector<std::pair<std::string, std::string>> cases = {{"light", "light"},   {"dark", "dark"},
                                                                  {"Light", "system"},  {"", "system"},
                                                                  {"system", "system"}, {" dark", "system"}};
  for (const auto& [held, want] : cases) {
    const core::Guarded<std::string> slot{held};
    EXPECT_EQ(page_theme(slot), want) << held;
  }
}

}  // namespace
}  // namespace tavro::app::sharing
