#include "sharing/common/text_or_default.h"

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text.h"
#include "sharing/testing/texts_testing.h"

namespace tavro::app::sharing {
namespace {

using testing::repeated;

TEST(TextOrDefault, TrimsByWhiteSpaceCutsByCharactersAndFallsBack) {
  struct Case {
    std::string name;
    std::string text;
    std::size_t limit;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"kept as it is", "Listen", 120, "Listen"},
      {"spaces around are trimmed", "  Listen \t\n", 120, "Listen"},
      {"inner spaces stay", " Stop  listening ", 120, "Stop  listening"},
      {"only spaces: the default", "   ", 120, "Default"},
      {"only ideographic spaces: the default", "\u3000\u3000", 120, "Default"},
      {"no-break spaces and line ends are white space too", "\u00a0\u2028Hi\u3000", 120, "Hi"},
      {"empty: the default", "", 120, "Default"},
      {"cut by characters, not bytes", repeated("한", 130), 120, repeated("한", 120)},
      {"a four-byte character is one", repeated("😀", 5), 3, repeated("😀", 3)},
      {"exactly the limit stays whole", repeated("a", 400), 400, repeated("a", 400)},
      {"the cut text is not trimmed again", "ab cd", 3, "ab "},
      {"trimmed before the cut", "   abcdef", 3, "abc"},
      {"a zero-width space is no white space", "\u200b", 120, "\u200b"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    text_or_default(text, "Default", c.limit);
    EXPECT_EQ(text, c.want) << c.name;
  }
}

TEST(TextOrDefault, BytesThatAreNotUtf8ComeOutWhole) {
  std::string text =
      "a\xff"
      "b";
  text_or_default(text, "Default", 120);
  EXPECT_TRUE(base::is_valid_utf8(text));
  EXPECT_EQ(text, "a\uFFFDb");
}

}  // namespace
}  // namespace tavro::app::sharing
