// The language fit checks on the lines the engine compares, and the spoken-language vote.
#include "asr/language_fit.h"

#include <limits>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::asr {
namespace {

using ::testing::ElementsAre;

TEST(CheckWords, KeepLettersDigitsAndApostrophesLowerCased) {
  // The comma goes without splitting "3,5", U+3000 separates "km" from the last mark, and that
  // mark alone leaves no word.
  EXPECT_THAT(check_words("  \u00bfQu\u00c9 TAL?  It's 3,5 km\u3000\u00a1"),
              ElementsAre("qu\u00e9", "tal", "it's", "35", "km"));
  // U+0130 lower-cases to i plus U+0307, which is no letter: the result shows that the filter runs
  // before the lower-casing.
  EXPECT_THAT(check_words("STRASSE \u0130stanbul"), ElementsAre("strasse", "i\u0307stanbul"));
}

TEST(FunctionWordCounts, CountWordsOfOneListOnlyFromFiveWordsOn) {
  EXPECT_EQ(function_word_counts("the cat is on a mat"), (FunctionWordCounts{3, 0}));  // "a" is in both lists
  // "el", "es", "de" and "la" count; "gato" and "casa" stand in no list.
  EXPECT_EQ(function_word_counts("el gato es de la casa"), (FunctionWordCounts{0, 4}));
  EXPECT_EQ(function_word_counts("the the the the"), (FunctionWordCounts{0, 0}));  // four words: no counts
}

TEST(ReadsAs, SpanishAgainstEnglish) {
  EXPECT_TRUE(reads_as_language("el gato es de la casa", "es-ES"));
  EXPECT_FALSE(reads_as_language("el gato es de la casa", "en"));
  // "el" and "de" would be enough for the threshold of 2; the five-word minimum alone rejects this
  // line.
  EXPECT_FALSE(reads_as_language("el gato de casa", "es"));  // four words
  EXPECT_TRUE(reads_as_english_instead("the cat is on the mat with us", "es"));
  EXPECT_FALSE(reads_as_english_instead("the cat is on the mat with us", "ja"));
  EXPECT_FALSE(reads_as_english_instead("the cat y el perro de la casa", "es"));  // 1 English to 4 Spanish
}

TEST(TextFitsLanguage, FollowsItsStepsInOrder) {
  struct Case {
    const char* text;
    const char* tag;
    bool fits;
  };
  // The upper-case row shows that marks are searched for in the raw text: its check word "éxito"
  // does hold the lower-case letter.
  const Case cases[] = {
      {"no es as\u00ed", "es", true},             // a marked letter
      {"the meeting is over", "es", false},       // an English-only word
      {"hola", "es", true},                       // a greeting
      {"pero", "es", true},                       // a Spanish-only word
      {"\u00c9XITO TOTAL", "es", false},          // only lower-case marks count
      {"la casa de the", "es", false},            // four check words: no counts, then "the"
      {"la casa de los amigos the", "es", true},  // 3 Spanish-only against 1 English-only
      {"arigatou gozaimasu", "ja", true},
      {"hola", "en", false},
  };
  for (const auto& c : cases) EXPECT_EQ(text_fits_language(c.text, c.tag), c.fits) << c.text;
}

TEST(TextFitsJapanese, WantsARomajiMarkerAndNoEnglish) {
  EXPECT_TRUE(text_fits_japanese("arigatou gozaimasu", "ja-JP"));
  // "sou" is too short to be looked at; "desu" has exactly the 4 bytes needed.
  EXPECT_TRUE(text_fits_japanese("sou desu", "ja"));
  EXPECT_TRUE(text_fits_japanese("to no wakarimasu", "ja"));  // "to" and "no" are allowed
  // The two allowed words only avoid the rejection; without a marker the line still fails.
  EXPECT_FALSE(text_fits_japanese("to no", "ja"));
  EXPECT_FALSE(text_fits_japanese("the arigatou", "ja"));
  EXPECT_FALSE(text_fits_japanese("arigatou", "en"));
  EXPECT_FALSE(text_fits_japanese("", "ja"));
}

TEST(ComparableInLanguage, BoundsTheWordCountsAndChecksSpanish) {
  EXPECT_FALSE(comparable_in_language("one two", "", "en"));
  EXPECT_FALSE(comparable_in_language("a b c d e f g h i j", "a b c d", "en"));  // 2 × 4 < 10
  EXPECT_FALSE(comparable_in_language("a b", "a b c d e f g h", "en"));          // 2 × 2 + 3 < 8
  // The upper bound is included: 2 × 2 + 3 = 7 words.
  EXPECT_TRUE(comparable_in_language("a b", "a b c d e f g", "en"));
  // 4 and 6 words pass the length bounds, so the 4 English-only words against none in Spanish
  // decide.
  EXPECT_FALSE(comparable_in_language("la casa es mía", "the house is with the man", "es"));
  EXPECT_TRUE(comparable_in_language("la casa es mía", "the house", "es"));  // too few words to count
}

TEST(MergeTexts, AddsTheSecondWhenMostOfItIsNew) {
  EXPECT_EQ(merge_texts("hello there", "there"), "hello there");
  EXPECT_EQ(merge_texts("hello", "good morning everyone"), "hello good morning everyone");
  EXPECT_EQ(merge_texts("  ", "  second  "), "second");
  EXPECT_EQ(merge_texts("hello world ", "world new"), "hello world");  // half new is not more than half
}

TEST(TooFewWords, WantsAtLeast1Point2PiecesASecond) {
  EXPECT_FALSE(too_few_words("", 15999));
  EXPECT_TRUE(too_few_words("", 16000));
  // Two seconds give a limit of about 2.4, between the two and three pieces tried here.
  EXPECT_TRUE(too_few_words("a b", 32000));
  EXPECT_FALSE(too_few_words("a b c", 32000));
  EXPECT_FALSE(too_few_words("a b c d e f", 80000));  // the limit is exactly 6.0
}

TEST(LatinNotShorter, AndNonLatinLetters) {
  EXPECT_TRUE(latin_not_shorter("a b c d e", "a b c d"));
  EXPECT_FALSE(latin_not_shorter("a b c d e", "a b c"));
  EXPECT_FALSE(latin_not_shorter("a", ""));
  // The piece counts are equal, so the Hangul letters alone cause the refusal.
  EXPECT_FALSE(latin_not_shorter("a b", "\ud55c\uad6d b"));
  EXPECT_TRUE(has_non_latin_letters("\u043c\u0438\u0440"));
  EXPECT_TRUE(has_non_latin_letters("\u00aa"));  // Alphabetic below U+00C0
  EXPECT_TRUE(has_non_latin_letters("\u3042"));
  // The letters fall in the two Latin ranges; digits, "¿" and "!" are not alphabetic.
  EXPECT_FALSE(has_non_latin_letters("Stra\u00dfe \u0159\u1e9e 12 \u00bf!"));
}

TEST(MuchLonger, ComparesIn32BitFloats) {
  // The answer depends on rounding: 0.6f lies slightly above 0.6, so its product with 5 taken in
  // double would exceed 3 and turn this true.
  EXPECT_FALSE(much_longer("a b c", "a b c d e"));  // 0.6 × 5 is exactly 3.0
  EXPECT_TRUE(much_longer("a b c", "a b c d e f"));
  EXPECT_FALSE(much_longer("a b c d", "a b c d e"));
}

// The default of 0.9 clears the vote's minimum of 0.8, so calls without a probability test
// duration and tags.
std::optional<LanguageDetection> heard(std::string tag, float probability = 0.9f) {
  return LanguageDetection{std::move(tag), probability};
}

TEST(LanguageVote, ChangesOnTheThirdAgreeingDetectionOfTheLastFive) {
  LanguageVote vote = language_vote_new("en-US");
  EXPECT_EQ(vote.current, "en");
  // After these four, es and fr have two votes each; "es-MX" counts as es, and the next es is the
  // third.
  const char* sequence[] = {"es", "fr", "es-MX", "fr"};
  for (const char* tag : sequence) EXPECT_FALSE(language_vote_push(vote, 4.0f, heard(tag)).changed) << tag;
  EXPECT_EQ(language_vote_push(vote, 4.0f, heard("es")), (VoteOutcome{"es", true, false}));
  EXPECT_EQ(vote.current, "es");
  EXPECT_THAT(vote.recent, ElementsAre("es", "fr", "es", "fr", "es"));
  // The current language never reports a change.
  EXPECT_EQ(language_vote_push(vote, 4.0f, heard("es")), (VoteOutcome{"es", false, false}));
  EXPECT_THAT(vote.recent, ElementsAre("fr", "es", "fr", "es", "es"));
}

TEST(LanguageVote, ShortOrUnsureDetectionsDoNotCount) {
  LanguageVote vote = language_vote_new("en");
  // Too short a stretch is not unsure, however high the probability.
  EXPECT_EQ(language_vote_push(vote, 2.9f, heard("es")), (VoteOutcome{"en", false, false}));
  EXPECT_EQ(language_vote_push(vote, 3.0f, heard("es", 0.79f)), (VoteOutcome{"en", false, true}));
  // NaN fails every >= comparison, so it is turned down like a low probability.
  EXPECT_EQ(language_vote_push(vote, 3.0f, heard("es", std::numeric_limits<float>::quiet_NaN())),
            (VoteOutcome{"en", false, true}));
  EXPECT_EQ(language_vote_push(vote, 9.0f, std::nullopt), (VoteOutcome{"en", false, false}));
  EXPECT_TRUE(vote.recent.empty());
  // Both minimums are inclusive: exactly 3.0 seconds and 0.8 count.
  EXPECT_EQ(language_vote_accept(vote, 3.0f, heard("ES-es", 0.8f)), "es");
  EXPECT_FALSE(language_vote_accept(vote, 3.0f, heard("es", 0.7f)));
  EXPECT_TRUE(vote.recent.empty());  // accept does not change the vote
}

}  // namespace
}  // namespace tavro::asr
