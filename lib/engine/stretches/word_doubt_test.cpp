// Word doubt over scripted pieces: the English rules ("en" only), the device's doubtful words, thin English on
// the CPU, nothing heard, another language, the sure stretch's edges and the word cut points.
#include "engine/stretches/word_doubt.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/scored_words.h"
#include "translate/packs/language_pack.h"

namespace tavro::engine {
namespace {

using testing::scored_words;
using testing::ScoredText;

TEST(WordDoubt, EnglishIsTheCodeEnExactlyAndFewWordsCountBelowMinusPointTwo) {
  const auto one_word = scored_words({{" well", 0.0f, -0.3f}});
  EXPECT_TRUE(mostly_unsure(one_word, "en"));
  EXPECT_FALSE(mostly_unsure(one_word, "ko"));
  EXPECT_FALSE(mostly_unsure(one_word, "en-US"));
  EXPECT_TRUE(device_words_doubtful(one_word, "en", 8000));
  EXPECT_FALSE(device_words_doubtful(one_word, "en-US", 8000));

  // Three sure words at -0.2 in English are not "few words": more than two counted words answer false.
  const auto three = scored_words({{" we", 0.0f, -0.3f}, {" shipped", 0.3f, -0.1f}, {" it", 0.6f, -0.1f}});
  EXPECT_FALSE(mostly_unsure(three, "en"));
  // -0.5 exactly is sure.
  const auto edge = scored_words({{" a", 0.0f, -0.5f}, {" b", 0.1f, -0.5f}, {" c", 0.2f, -0.5f}});
  EXPECT_FALSE(mostly_unsure(edge, "ko"));
  const auto low = scored_words({{" a", 0.0f, -0.51f}, {" b", 0.1f, -0.1f}, {" c", 0.2f, -0.1f}});
  EXPECT_TRUE(mostly_unsure(low, "ko"));

  // Sure English words that come too slowly for their audio are doubtful: two words in 4 s.
  const auto slow = scored_words({{" hello", 0.0f, -0.1f}, {" there", 2.0f, -0.1f}});
  EXPECT_TRUE(device_words_doubtful(slow, "en", 64000));
  EXPECT_FALSE(device_words_doubtful(slow, "ko", 64000));
}

TEST(WordDoubt, ThinEnglishNeedsTheCpuAnEnglishTargetAndOneAndAHalfSeconds) {
  std::optional<translate::LanguagePack> ko_en = translate::pack_by_code("ko-en");
  std::optional<translate::LanguagePack> en_ko = translate::pack_by_code("en-ko");
  ASSERT_TRUE(ko_en);
  ASSERT_TRUE(en_ko);
  const OtherSidePack to_english{.pack = *ko_en};
  const OtherSidePack to_korean{.pack = *en_ko};
  const auto one = scored_words({{" yes", 0.0f, -0.1f}});
  EXPECT_TRUE(english_too_thin(runtime::Cpu{}, to_english, one, 1.5f));
  EXPECT_FALSE(english_too_thin(runtime::Cpu{}, to_english, one, 1.4f));
  EXPECT_FALSE(english_too_thin(runtime::Cuda{}, to_english, one, 3.0f));
  EXPECT_FALSE(english_too_thin(runtime::Cpu{}, to_korean, one, 3.0f));
  EXPECT_FALSE(english_too_thin(runtime::Cpu{}, to_english, scored_words({{" yes", 0.0f}, {" sure", 0.5f}}), 1.5f));
}

TEST(WordDoubt, NothingHeardFromThreeSecondsOfPiecesWithoutLetters) {
  const auto silence = scored_words({{" ...", 0.0f, -0.1f}});
  EXPECT_FALSE(nothing_heard(silence, 2.9f));
  EXPECT_TRUE(nothing_heard(silence, 3.0f));
  EXPECT_TRUE(nothing_heard({}, 3.0f));
  EXPECT_FALSE(nothing_heard(scored_words({{" ok", 0.0f}}), 5.0f));
}

TEST(WordDoubt, AnotherLanguageByItsLettersLenientlyOrStrictly) {
  // One word of three in Hangul: the lenient form wants more than half, the strict one any.
  const auto mixed = scored_words({{" hello", 0.0f}, {" 안녕", 0.3f}, {" world", 0.6f}});
  EXPECT_FALSE(heard_in_other_language(mixed, "fr"));
  EXPECT_TRUE(heard_in_other_language_strict(mixed, "fr"));
  const auto korean = scored_words({{" 안녕하세요", 0.0f}, {" 여러분", 0.5f}});
  EXPECT_TRUE(heard_in_other_language(korean, "en"));
  // Korean, Japanese and Chinese expectations are never judged this way.
  EXPECT_FALSE(heard_in_other_language(korean, "ko"));
  EXPECT_FALSE(heard_in_other_language_strict(scored_words({{" hello", 0.0f}}), "ja"));
  EXPECT_EQ(letter_words("a 1 ... b2\u3000ü"), (std::vector<std::string>{"a", "b2", "ü"}));
}

TEST(WordDoubt, TheSureStretchBeginsBeforeItsFirstSureWordOrEndsAfterItsLast) {
  struct Case {
    const char* name;
    std::vector<ScoredText> list;
    float seconds;
    SureEdge expected;
  };
  const std::vector<Case> cases = {
      {"leading edge at 1.70 s",
       {{" uh", 0.2f, -2.0f}, {" we", 1.70f, -0.1f}, {" did", 2.0f, -0.1f}},
       4.0f,
       {true, 1.58f}},
      // 1.60 - 0.12 < 1.5: the trailing edge is tried, at the last sure word (2.0 + 0.4), 4.0 - 2.4 >= 1.5;
      // of the words up to it two of three are sure.
      {"trailing edge instead",
       {{" uh", 0.2f, -2.0f}, {" we", 1.60f, -0.1f}, {" did", 2.0f, -0.1f}, {" hm", 3.0f, -2.0f}},
       4.0f,
       {true, 2.4f}},
      {"no sure word", {{" uh", 0.2f, -2.0f}}, 4.0f, {false, 0.0f}},
      {"an unscored word counts as sure", {{" uh", 0.1f, -2.0f}, {" so", 1.8f}}, 2.5f, {true, 1.68f}},
  };
  for (const Case& c : cases) {
    const SureEdge edge = sure_stretch_edge(scored_words(c.list), c.seconds);
    EXPECT_EQ(edge.found, c.expected.found) << c.name;
    if (c.expected.found) {
      EXPECT_NEAR(edge.time, c.expected.time, 1e-5f) << c.name;
    }
  }
}

TEST(WordDoubt, AWordCutPointIsTheMiddleOfTwoPiecesFromTheEnd) {
  const auto list = scored_words({{" one,", 0.0f}, {" two.", 2.0f}, {" three", 3.0f}, {" four", 4.0f}});
  // Without punctuation the last word start not after 3.5 s: between 2.0 and 3.0.
  EXPECT_EQ(word_cut_point(list, 3.5f, false, 1000, 0), std::optional<std::uint64_t>(1000 + 40000));
  // With punctuation the full stop does not count; the comma does: between 0.0 and 2.0.
  EXPECT_EQ(word_cut_point(list, 3.5f, true, 1000, 0), std::optional<std::uint64_t>(1000 + 16000));
  // The cut must not come before the earliest sample.
  EXPECT_EQ(word_cut_point(list, 3.5f, true, 1000, 17001), std::nullopt);
  EXPECT_EQ(word_cut_point(scored_words({{" one", 0.0f}}), 9.0f, false, 0, 0), std::nullopt);
}

}  // namespace
}  // namespace tavro::engine
