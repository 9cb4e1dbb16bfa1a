#include "translate/text/clause.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

struct SplitCase {
  std::string text;
  float seconds;
  std::string previous;
  std::optional<std::string> expected;
};

void expect_splits(const ClauseRule& rule, const std::vector<SplitCase>& cases, bool or_whole = false) {
  for (const SplitCase& c : cases) {
    const std::optional<std::string> got = or_whole ? clause_split_or_whole(rule, c.text, c.seconds, c.previous)
                                                    : clause_split(rule, c.text, c.seconds, c.previous);
    EXPECT_EQ(got, c.expected) << c.text << " | " << c.previous << " | " << c.seconds;
  }
}

TEST(ClauseSplit, KoreanBreaks) {
  expect_splits(kKoreanClauseRule,
                {
                    {"회의를 시작했고 다음 안건은", 3.0f, "", "회의를 시작했고"},
                    {"회의를 시작했고 다음 안건은", 2.0f, "", std::nullopt},                 // below 2.5 seconds
                    {"회의를 시작했고 다음 안건은", 3.0f, "회의를 시작했고", std::nullopt},  // no new clause
                    {"예산은 늘었는데,  일정은  늦어져서 걱정이에요", 3.0f, "", "예산은 늘었는데, 일정은 늦어져서"},
                    {"좋아요", 3.0f, "", std::nullopt},       // no break
                    {"했고 좋아요", 3.0f, "", std::nullopt},  // a break at the first word: below two words
                });
  EXPECT_EQ(clause_split_or_whole(kKoreanClauseRule, "회의를 시작했고 다음 안건은", 3.0f, ""), "회의를 시작했고");
}

TEST(ClauseSplit, KoreanBreakWords) {
  for (std::string_view word : {"했는데,", "했는데", "가니까", "좋지만", "먹으면서", "해서", "봐서", "했고.", "왔고",
                                "좋고，", "가서", "와서", "줘서", "있어서"}) {
    EXPECT_TRUE(korean_clause_break(word)) << word;
  }
  for (std::string_view word : {"광고", "최고", "했는데요", "고", "ABC고", "했어", "먹어서요", "까", ""}) {
    EXPECT_FALSE(korean_clause_break(word)) << word;
  }
}

TEST(ClauseSplit, EnglishWords) {
  expect_splits(kEnglishClauseRule,
                {
                    {"we should ship it", 0.0f, "we should", std::nullopt},  // four words, fewer than 2 + 3
                    {"we should ship it", 0.0f, "", "we should ship it"},
                    {"we   should\tship  it now", 0.0f, "we should", "we should ship it now"},
                    {"we ship", 0.0f, "", std::nullopt},
                });
  expect_splits(kEnglishClauseRule,
                {
                    {"we  should ship", 0.0f, "", "we should ship"},
                    {"we  should ship", 0.0f, "  we should ship ", std::nullopt},  // the same as the trimmed previous
                    {"we ship", 0.0f, "", std::nullopt},
                },
                true);
}

TEST(ClauseSplit, JapaneseCharacters) {
  expect_splits(
      kJapaneseClauseRule,
      {
          {"会議を始めます、次は", 3.0f, "", "会議を始めます、"},  // eight characters up to the 、
          {"会議、次", 3.0f, "", std::nullopt},                    // the break at the third character
          {"会議を始めます、次は", 2.0f, "", std::nullopt},
          {"  会議を 始めます，次は", 3.0f, "", "会議を 始めます，"},  // spaces are no units but stay in the text
          {"会議を始めます、次は", 3.0f, "会議を始めます", "会議を始めます、"},  // 7 units before, the break is 8th
          {"会議を始めます、次は", 3.0f, "会議を始めます、", std::nullopt},
      });
  for (std::string_view unit : {",", "\u3001", "\uFF0C"}) EXPECT_TRUE(japanese_clause_break(unit));
  for (std::string_view unit : {"。", ",,", "、、", "a", ""}) EXPECT_FALSE(japanese_clause_break(unit));
}

TEST(ClauseSplit, ChineseCharacters) {
  const std::string previous = "我们今天讨论预算问题";  // ten characters
  expect_splits(kChineseClauseRule,
                {
                    {"我们今天讨论预算问题然后再", 0.0f, previous, std::nullopt},                          // thirteen
                    {"我们今天讨论预算问题然后再看看", 0.0f, previous, "我们今天讨论预算问题然后再看看"},  // fifteen
                    {" 我们 讨论 ", 0.0f, "", std::nullopt},                                               // four
                    {" 我们 讨论预算 ", 0.0f, "", "我们 讨论预算"},
                });
}

TEST(ClauseSplit, NonSpaceChars) {
  EXPECT_EQ(non_space_chars(" a\u3000한 "), (std::vector<NonSpaceChar>{{1, U'a'}, {5, U'한'}}));
  EXPECT_TRUE(non_space_chars("").empty());
  EXPECT_FALSE(no_clause_break(","));
}

}  // namespace
}  // namespace tavro::translate
