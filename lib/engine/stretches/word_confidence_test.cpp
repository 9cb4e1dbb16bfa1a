// Word confidence over scripted pieces: words counted by their scored pieces, the "mostly unsure" tests, and
// where a cut separates a doubtful part of a stretch from a sound one.
#include "engine/stretches/word_confidence.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/scored_words.h"

namespace tavro::engine {
namespace {

using testing::scored_words;
using testing::ScoredText;

// "sun" and "ny" form one word because "ny" has no leading space. Its lowest score, -0.9, lies
// below -0.5, while "day" at -0.2 does not, which gives {2, 1}.
TEST(WordConfidence, WordsAreCountedByTheirLowestScoredPieceWithText) {
  struct Case {
    const char* name;
    std::vector<asr::TimedWord> list;
    WordDoubt at_half;
    std::size_t letter_words;
  };
  const Case cases[] = {
      {"unscored pieces count as letter words only", scored_words({{" we", 0}, {" go", 0.3f}}), {0, 0}, 2},
      {"a word's worst piece decides",
       scored_words({{" sun", 0, -0.1f}, {"ny", 0.2f, -0.9f}, {" day", 0.5f, -0.2f}}),
       {2, 1},
       2},
      {"a scored piece without letters does not count",
       scored_words({{" ok", 0, -0.1f}, {" .", 0.3f, -3.0f}}),
       {1, 0},
       1},
      {"a NaN score never makes a word unsure", scored_words({{" hm", 0, std::nanf("")}}), {1, 0}, 1},
      {"nothing", {}, {0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unsure_word_count(c.list, -0.5f), c.at_half);
    EXPECT_EQ(letter_word_count(c.list), c.letter_words);
  }
}

// A third is inclusive: one unsure of three passes (3 * 1 >= 3), one of four does not (3 < 4). The
// case " un", "sure", "ly" keeps the two counts apart, being three scored pieces but a single
// word, so only the piece test can answer true.
TEST(WordConfidence, MostlyUnsureNeedsThreeScoredPiecesOrWordsAndAThirdBelowTheThreshold) {
  struct Case {
    const char* name;
    std::vector<asr::TimedWord> list;
    bool tokens;
    bool words;
    bool unusable;
  };
  const Case cases[] = {
      {"two unscored pieces with a letter", scored_words({{" a", 0}, {" b", 0.2f}}), false, false, false},
      {"one of three pieces unsure", scored_words({{" one", 0, -0.1f}, {" two", 0.2f, -0.6f}, {" three", 0.4f, -0.1f}}),
       true, true, true},
      {"one of four pieces unsure",
       scored_words({{" a", 0, -0.1f}, {" b", 0.2f, -0.6f}, {" c", 0.4f, -0.1f}, {" d", 0.6f, -0.1f}}), false, false,
       false},
      {"three pieces of one unsure word", scored_words({{" un", 0, -0.9f}, {"sure", 0.1f, -0.1f}, {"ly", 0.2f, -0.1f}}),
       true, false, true},
      {"only punctuation", scored_words({{" .", 0}, {" ?", 0.2f}}), false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mostly_unsure_tokens(c.list), c.tokens);
    EXPECT_EQ(mostly_unsure_words(c.list, -0.5f), c.words);
    EXPECT_EQ(mostly_unsure_any(c.list), c.tokens || c.words);
    EXPECT_EQ(tokens_unusable(c.list), c.unusable);
  }
  // An empty list is unusable even though it is far from the three scored pieces that the unsure
  // tests need.
  EXPECT_TRUE(tokens_unusable({}));
}

TEST(WordConfidence, ACutSplitsOnlyWhenExactlyOnePartIsBad) {
  // These words carry no scores, so a part of this list can be bad only by being empty or by
  // having too few words for its length.
  const auto spoken = scored_words({{" we", 0.0f}, {" are", 0.4f}, {" done", 0.8f}});
  // After a cut at 1.0 the tail holds three words in one second, which is dense enough, so only
  // its scores of -2.0 make it bad.
  const auto doubtful_tail =
      scored_words({{" we", 0.0f}, {" are", 0.4f}, {" x", 1.2f, -2.0f}, {" y", 1.4f, -2.0f}, {" z", 1.6f, -2.0f}});
  struct Case {
    const char* name;
    const std::vector<asr::TimedWord>* list;
    float cut;
    float end;
    TokenSplit split;
  };
  // Pace decides two of these. With the cut at 0.5 and the end at 4.0, the tail has one word for
  // 3.5 s and is bad, while the head has two words for 0.5 s. With the cut at 3.5, three words are
  // too few for the head and the tail is empty, so both parts are bad and nothing is split.
  const Case cases[] = {
      {"a sound head and an empty tail", &spoken, 1.5f, 2.0f, {3, true}},
      {"two sound parts", &spoken, 0.5f, 1.4f, {2, false}},
      {"an empty head and a sound tail", &spoken, 0.0f, 2.0f, {0, true}},
      {"too few words for the tail's length", &spoken, 0.5f, 4.0f, {2, true}},
      {"a sound head and an unsure tail", &doubtful_tail, 1.0f, 2.0f, {2, true}},
      {"a thin head and an empty tail", &spoken, 3.5f, 9.0f, {3, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(token_split_at(*c.list, c.cut, c.end), c.split);
  }
}

}  // namespace
}  // namespace tavro::engine
