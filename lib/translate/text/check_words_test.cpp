/*
 * Pins down where the splitters disagree on apostrophes, non-ASCII marks and Unicode spaces, and
 * what folding keeps, with expected values written as exact views or bytes.
 */
#include "translate/text/check_words.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

using Views = std::vector<std::string_view>;

TEST(CheckWords, Splitters) {
  EXPECT_EQ(trimmed_words("안 해요. 그래요?"), (Views{"안", "해요", "그래요"}));
  EXPECT_EQ(trimmed_words("\u300C좋아요\u300D don't"), (Views{"좋아요", "don", "t"}));  // 「」 trimmed, ' splits
  // The em dash is not ASCII punctuation, so it survives the split and only the trimming empties
  // it.
  EXPECT_EQ(trimmed_words("  ... \u2014 "), Views{});
  // Quotes around a word stay, since "'" counts as a word character even at the ends.
  EXPECT_EQ(apostrophe_words("i can't, 'ok'"), (Views{"i", "can't", "'ok'"}));
  EXPECT_EQ(alnum_words("can't stop\u00A0\u2160"), (Views{"can", "t", "stop", "\u2160"}));  // Ⅰ is a letter number
  EXPECT_EQ(alnum_words(""), Views{});
}

TEST(CheckWords, LeadingWordSkipsWhiteSpaceOnly) {
  const LeadingWord first = leading_word(" \u3000doesn't it?");
  EXPECT_EQ(first.word, "doesn't");
  // The space after the word stays in rest; only leading white space is lost.
  EXPECT_EQ(first.rest, " it?");
  const LeadingWord none = leading_word("  ?x");
  EXPECT_EQ(none.word, "");
  EXPECT_EQ(none.rest, "?x");
}

TEST(CheckWords, FoldedAlnumAndQuotes) {
  // U+0130 lowers to "i" plus a combining dot that is no letter itself, so characters must be
  // filtered before they are lowered, not after.
  EXPECT_EQ(folded_alnum("Thank-you, \u0130!"), "thankyoui\u0307");
  EXPECT_EQ(folded_alnum("\u039F\u03A3 \u0394"), "\u03BF\u03C3\u03B4");  // per character: no final sigma
  EXPECT_EQ(folded_alnum("...  "), "");
  EXPECT_EQ(straighten_right_quote("can\u2019t \u2018x\u2019"), "can't \u2018x'");
  EXPECT_EQ(english_lower("I CAN\u2019T"), "i can't");
}

}  // namespace
}  // namespace tavro::translate
