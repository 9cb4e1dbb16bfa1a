/*
 * Checks both folds on short literals, including the characters each one has to leave as they are.
 */
#include "speech/g2p/zh/text_folds.h"

#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

TEST(FoldFullWidth, FoldsLettersDigitsAndTheirMarks) {
  EXPECT_EQ(fold_full_width("５０％"), "50%");
  EXPECT_EQ(fold_full_width("ＡＺａｚ０９．"), "AZaz09.");
  EXPECT_EQ(fold_full_width("你\u3000好"), "你 好");
  EXPECT_EQ(fold_full_width("，。！（"), "，。！（");  // split_words and map_cjk_brackets fold these
  // The byte 0xFF occurs nowhere in valid UTF-8, so this shows the repair while the "a" before it
  // survives.
  EXPECT_EQ(fold_full_width("a\xFF"), "a\uFFFD");
}

TEST(MapCjkBrackets, MakesBracketsQuotes) {
  EXPECT_EQ(map_cjk_brackets("〈《「『【x】』」》〉"), "“““““x”””””");
  EXPECT_EQ(map_cjk_brackets("（a）：b；"), "(a):b;");
  EXPECT_EQ(map_cjk_brackets("“，”"), "“，”");
}

}  // namespace
}  // namespace tavro::speech
