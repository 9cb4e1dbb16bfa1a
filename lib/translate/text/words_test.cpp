#include "translate/text/words.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

using WordsWords = std::vector<std::string>;

TEST(SplitWords, RunsByScriptClass) {
  struct Case {
    std::string in;
    WordsWords runs;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"... !?", {}},
      {"API를 3월에", {"API", "를", "3", "월에"}},
      {"don't", {"don't"}},
      {"'quote'", {"quote'"}},  // an apostrophe only continues a letters run
      {"3D", {"3", "D"}},
      {"caf\u00E9 \u00AAb", {"caf\u00E9", "\u00AAb"}},
      {"\u0663\u0664 x", {"x"}},     // non-ASCII digits separate
      {"会議のAPI", {"会議のAPI"}},  // kana, Han and Latin letters are one class
      {"a\tb\u3000c", {"a", "b", "c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_words(c.in), c.runs) << c.in;
}

TEST(LowerWords, LowerCasedRunsOfLettersAndDigits) {
  EXPECT_EQ(lower_words("Don't 3D-print it"), (WordsWords{"don", "t", "3d", "print", "it"}));
  EXPECT_EQ(lower_words("\u039F\u0394\u039F\u03A3 \u0130stanbul"),
            (WordsWords{"\u03BF\u03B4\u03BF\u03C2", "i\u0307stanbul"}));  // final sigma; İ grows
  EXPECT_EQ(lower_words("회의는 ½ 끝"), (WordsWords{"회의는", "½", "끝"}));
  EXPECT_EQ(lower_words(" -- "), WordsWords{});
}

TEST(MatchFold, LowerCaseAndJamo) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"ABC", "abc"},
      {"가", "\u1100\u1161"},
      {"각", "\u1100\u1161\u11A8"},
      {"예산", "\u110B\u1168\u1109\u1161\u11AB"},
      {"\u03A3", "\u03C3"},  // per character: never the final sigma
      {"\u0130", "i\u0307"},
      {"\u3131", "\u3131"},  // compatibility jamo stay
      {"GPU 예산!", "gpu \u110B\u1168\u1109\u1161\u11AB!"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(match_fold(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tavro::translate
