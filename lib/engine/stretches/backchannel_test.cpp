#include "engine/stretches/backchannel.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "asr/transcript.h"

namespace tavro::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(IsBackchannel, EveryWordMustBeAnEntryAloneOrWithTheNext) {
  // "i see" and "thank you" are entries of two words; "uh-huh" is one word with "-" inside; the same entry
  // twice is matched word by word.
  const char* const backchannels[] = {"Yeah, sure.",  "yeah i see",         "thank you", "uh-huh",
                                      "'uh-huh'",     "okay okay",          "OK!",       "네, 맞아요.",
                                      "no thank you", "All right, got it.", "Mm-Hmm",    "그렇습니다 감사합니다",
                                      "yeah\xffsure", "i see, makes sense!"};
  // "yeah-yeah" is one word that is no entry, though both halves are; "see" and "got" are entries only in
  // pairs; a text without words is none; an invalid byte reads as U+FFFD, which is no word.
  const char* const lines[] = {"thank", "okay so", "yeah-yeah", "네 그럼 시작할게요", "?!...", "", "--", "see",
                               "got",   "yeah it", "\xff\xfe"};
  for (const char* text : backchannels) EXPECT_TRUE(is_backchannel(text)) << text;
  for (const char* text : lines) EXPECT_FALSE(is_backchannel(text)) << text;
}

TEST(CjkCharCount, CountsTwoCjkCharactersAsOneUnitAndAnyOtherWordAsOne) {
  struct Case {
    const char* text;
    std::size_t units;
  };
  const Case cases[] = {
      {"東京タワーで", 3},  // six CJK characters
      {"東京タワー", 3},    // five, rounded up
      {"good morning", 2},
      {"ab漢", 2},               // 1 for the Han character, 1 for the letters
      {"안녕하세요 여러분", 2},  // Hangul is counted as words
      {"ｱｲｳ", 2},                // halfwidth katakana
      {"漢 字", 2},              // one each
      {"\xff\xfe abc", 1},       // invalid bytes are no letters
      {"... !", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(cjk_char_count(c.text), c.units) << c.text;
}

TEST(WordNotLoneLetter, DropsOnlyASingleLetterThatIsNotCjk) {
  struct Case {
    const char* word;
    bool kept;
  };
  const Case cases[] = {
      {"a", false}, {"가", false}, {"é", false}, {"漢", true}, {"7", true}, {"", true}, {"ab", true},
  };
  for (const Case& c : cases) EXPECT_EQ(word_not_lone_letter(c.word), c.kept) << c.word;
}

std::vector<asr::TimedWord> scored(std::vector<std::pair<std::string, std::optional<float>>> list) {
  std::vector<asr::TimedWord> words;
  for (auto& [text, score] : list) words.push_back({.text = text, .start = 0, .confidence = score});
  return words;
}

TEST(BackchannelLine, ListsTheUnsureWordsOfALineThatIsNoBackchannel) {
  const auto words = scored({{" we", -0.1f},
                             {" ship", -0.9f},
                             {"ped", -0.2f},
                             {" the", -0.7f},
                             {" a", -2.0f},
                             {" build", -0.4f},
                             {" ship", -0.6f},
                             {"ped", 0.0f},
                             {".", -3.0f}});
  // Unsure at -0.5: "shipped" (its lowest piece), "the", the lone letter "a" (left out); "shipped" once.
  EXPECT_THAT(backchannel_line(words, words.size(), "we shipped the a build shipped."), ElementsAre("shipped", "the"));
  // Only the first n words are looked at, and they must spell the text.
  EXPECT_THAT(backchannel_line(words, 4, "we shipped the"), ElementsAre("shipped", "the"));
  EXPECT_THAT(backchannel_line(words, 2, "we ship"), ElementsAre("ship"));
}

TEST(BackchannelLine, GivesNothingWhereTheWordsCannotBeTrusted) {
  struct Case {
    const char* name;
    std::vector<asr::TimedWord> words;
    const char* text;
  };
  const Case cases[] = {
      {"the text differs by a space", scored({{" we", -2.0f}, {" shipped", -2.0f}}), "we  shipped"},
      {"another recognizer's text", scored({{" we", -2.0f}, {" shipped", -2.0f}}), "we shopped"},
      {"one English word", scored({{" shipped", -2.0f}}), "shipped"},
      {"a backchannel", scored({{" yeah", -2.0f}, {",", -2.0f}, {" sure", -2.0f}}), "yeah, sure"},
      {"a word without a score", scored({{" we", std::nullopt}, {" shipped", std::nullopt}}), "we shipped"},
      {"every word sure enough", scored({{" we", -0.5f}, {" shipped", -0.49f}}), "we shipped"},
      {"scores that are no numbers",
       scored(
           {{" we", std::numeric_limits<float>::quiet_NaN()}, {" shipped", std::numeric_limits<float>::quiet_NaN()}}),
       "we shipped"},
  };
  for (const Case& c : cases) EXPECT_THAT(backchannel_line(c.words, c.words.size(), c.text), IsEmpty()) << c.name;
}

TEST(BackchannelLine, KeepsALoneDigitOrCjkCharacterAndDropsALoneSyllable) {
  const auto words = scored({{" 漢", -1.0f}, {" 7", -1.0f}, {" 가", -1.0f}, {" 갑니다", -1.0f}});
  EXPECT_THAT(backchannel_line(words, words.size(), asr::words_text(words)), ElementsAre("漢", "7", "갑니다"));
}

}  // namespace
}  // namespace tavro::engine
