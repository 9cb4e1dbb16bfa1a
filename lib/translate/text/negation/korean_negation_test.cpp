#include "translate/text/negation/korean_negation.h"

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "translate/text/check_words.h"

namespace tavro::translate::internal {
namespace {

TEST(KoreanLexicalNegation, FindsTheWordThatHoldsTheStem) {
  struct Case {
    std::string text;
    std::size_t index;
    bool found;
    std::size_t word;
    unsigned syllables;
  };
  const std::vector<Case> cases = {
      {"끝없이", 0, true, 0, 1},       {"변함없이", 0, true, 0, 2},
      {"변함이 없다", 1, true, 0, 2},  {"끝이 없다", 1, true, 0, 1},
      {"쉴 새 없이", 2, true, 1, 1},   {"새 없이", 1, false, 0, 0},       // 새 없이 needs 쉴 before it
      {"시간이 없다", 1, false, 0, 0},                                    // 시간 is no stem of the list
      {"없다", 0, false, 0, 0},        {"변함없지않다", 0, false, 0, 0},  // doubled: explicit
      {"좋아요", 0, false, 0, 0},
  };
  for (const auto& c : cases) {
    const std::vector<std::string_view> words = trimmed_words(c.text);
    const auto lexical = korean_lexical_negation(words, c.index);
    ASSERT_EQ(lexical.has_value(), c.found) << c.text;
    if (!lexical) continue;
    EXPECT_EQ(lexical->word, c.word) << c.text;
    EXPECT_EQ(lexical->syllables, c.syllables) << c.text;
  }
}

// What the pair check asks of every objection word, done the slow way: count each run from its start.
std::optional<std::size_t> walk(Words words, std::size_t a) {
  for (std::size_t j = a; j < words.size(); ++j) {
    if (korean_window_adds_negation(words, a, j)) return j;
    if (ends_korean_clause(words, j)) return std::nullopt;
  }
  return std::nullopt;
}

TEST(KoreanWindows, AgreeWithCountingEveryRun) {
  // Words that start, end, take or swallow negations, in random clauses.
  const std::vector<std::string_view> vocabulary = {
      "이의",   "반대",   "아니",     "아니면", "없습니다", "않고", "이것밖에", "하지",     "마세요", "거",
      "할",     "아니야", "부족해요", "먹고",   "싶지",     "없이", "변함",     "쉴",       "새",     "좋아요",
      "했는데", "반대는", "안",       "못",     "커피가",   "말고", "그밖에",   "모르지만", "가요",   "있고",
  };
  std::mt19937 random(15);
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::string_view> words(1 + random() % 8);
    for (auto& w : words) w = vocabulary[random() % vocabulary.size()];
    const KoreanWindows windows(words);
    for (std::size_t a = 0; a < words.size(); ++a) {
      std::string clause;
      for (auto w : words) clause += std::string(w) + " ";
      EXPECT_EQ(windows.first_negation(a), walk(words, a)) << clause << "from " << a;
    }
  }
}

}  // namespace
}  // namespace tavro::translate::internal
