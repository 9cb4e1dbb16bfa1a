// Timed words as text, in the five languages the program works in.
#include "asr/transcript.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::asr {
namespace {

using ::testing::ElementsAre;

// Words with starts 0, 0.5, 1.0, ... unless given.
std::vector<TimedWord> transcript_words_of(std::initializer_list<const char*> texts) {
  std::vector<TimedWord> words;
  float start = 0.0f;
  for (const char* text : texts) {
    // No confidence is set, so lists built here suit the text and timing tests; words_window needs
    // entries written out by hand.
    words.push_back({.text = text, .start = start});
    // Multiples of 0.5 are exact in float, so the limits worked out in the tests below do not
    // hinge on rounding.
    start += 0.5f;
  }
  return words;
}

// Reduces a list to its texts, so a failed comparison shows which entries were removed or
// reordered. Start times are not compared this way.
std::vector<std::string> transcript_texts_of(const std::vector<TimedWord>& words) {
  std::vector<std::string> texts;
  for (const auto& word : words) texts.push_back(word.text);
  return texts;
}

TEST(JoinWordTexts, SpacesFollowTheScripts) {
  struct Case {
    std::vector<TimedWord> words;
    const char* text;
  };
  // Most rows turn on one spacing decision. In "( see)" the space before "see" stays because a
  // letter follows, and the one before ")" goes because ")" is neither a letter nor a currency
  // sign. "100 $" keeps its space only through the currency list in keeps_space_before.
  const Case cases[] = {
      {{}, ""},
      {transcript_words_of({" ", "  ", "\t"}), ""},
      {transcript_words_of({" Hello", ",", " world", "."}), "Hello, world."},
      {transcript_words_of({" 100", " $"}), "100 $"},
      {transcript_words_of({"a", "  b"}), "a b"},
      {transcript_words_of({" (", " see", " )"}), "( see)"},
      // Korean keeps its spaces: Hangul is written with them.
      {transcript_words_of({" 안녕", "하세요", " 여러분", "."}), "안녕하세요 여러분."},
      {transcript_words_of({" 3", " 시에", " 만나요"}), "3 시에 만나요"},
      // Japanese and Chinese take none between their own characters, nor next to an ASCII digit.
      {transcript_words_of({"東", " 京", "に", " 行き", "ます", "。"}), "東京に行きます。"},
      {transcript_words_of({"東", " 3"}), "東3"},
      {transcript_words_of({"3", " 月"}), "3月"},
      {transcript_words_of({"東", " a"}), "東 a"},
      {transcript_words_of({"これは", " Tavro", " です"}), "これは Tavro です"},
      {transcript_words_of({" 我们", " 3", " 月", "见", "。"}), "我们3月见。"},
      {transcript_words_of({"你好", " ，", "世界"}), "你好，世界"},
      {transcript_words_of({"「", " 東京"}), "「東京"},
      // Spanish: the opening marks stay glued, currency keeps its space.
      {transcript_words_of({" ¿Qué", " hora", " es", "?"}), "¿Qué hora es?"},
      {transcript_words_of({" Cuesta", " 100", " €", "."}), "Cuesta 100 €."},
  };
  // The expected text doubles as the label of the failing row.
  for (const auto& c : cases) EXPECT_EQ(join_word_texts(c.words), c.text) << c.text;
}

TEST(JoinWordTexts, UpToCountsEntries) {
  const auto words = transcript_words_of({" Hello", ",", " world", "."});
  // The count is in entries, not words: two entries are « Hello» and the comma.
  EXPECT_EQ(words_text_upto(words, 2), "Hello,");
  // 99 is beyond the four entries and has to be clamped to the whole list.
  EXPECT_EQ(words_text_upto(words, 99), "Hello, world.");
  EXPECT_EQ(words_text_upto(words, 0), "");
  EXPECT_EQ(words_text(words), "Hello, world.");
}

TEST(WordsCutAtSentence, FindsTheLatestSentenceEndThatQualifies) {
  struct Case {
    const char* name;
    std::vector<TimedWord> words;
    double duration;
    std::optional<std::size_t> count;
  };
  // At a duration of 5.0 the limit is 4.65, later than every start in the table, so those rows are
  // decided by the texts alone. The 1.4 row returns before the scan because the minimum is 1.5. In
  // « 5», «.», « Then» the digit is found, but "then" is no unit, so the cut at 2 stands.
  const Case cases[] = {
      {"cut after the full stop", transcript_words_of({" Hello", ".", " How", " are"}), 5.0, 2},
      {"the latest cut wins", transcript_words_of({" One", ".", " Two", "!", " Three"}), 5.0, 4},
      {"too short", transcript_words_of({" Hello", ".", " How", " are"}), 1.4, std::nullopt},
      {"one entry", transcript_words_of({"."}), 5.0, std::nullopt},
      {"the last entry is never a candidate", transcript_words_of({" Hi", "."}), 5.0, std::nullopt},
      {"nothing spoken follows", transcript_words_of({" Hi", ".", " ..."}), 5.0, std::nullopt},
      {"an abbreviation is no sentence end", transcript_words_of({" Dr.", " Smith", " came"}), 5.0, std::nullopt},
      {"a number's full stop before a unit", transcript_words_of({" 5", ".", " million", " people"}), 5.0,
       std::nullopt},
      {"a number's full stop before a word", transcript_words_of({" 5", ".", " Then", " we"}), 5.0, 2},
      {"not before than", transcript_words_of({" More", ".", " than", " that"}), 5.0, std::nullopt},
      {"a piece that continues a word", transcript_words_of({" Hi", ".", "there"}), 5.0, std::nullopt},
      {"Chinese needs no space after 。", transcript_words_of({"你好", "。", "我们", "走"}), 5.0, 2},
      {"Japanese question mark", transcript_words_of({"本当", "？", "はい"}), 5.0, 2},
      {"Korean", transcript_words_of({" 네", ".", " 알겠습니다"}), 5.0, 2},
      {"Spanish", transcript_words_of({" ¿Vienes", "?", " Sí"}), 5.0, 2},
  };
  for (const auto& c : cases) {
    const auto cut = words_cut_at_sentence(c.words, c.duration, 1.5, 0.35);
    // This has to be an ASSERT: it leaves the test on a mismatch, so *c.count below is read only
    // when it holds a value.
    ASSERT_EQ(cut.has_value(), c.count.has_value()) << c.name;
    if (cut) {
      EXPECT_EQ(cut->count, *c.count) << c.name;
    }
  }
}

TEST(WordsCutAtSentence, CutTimeIsHalfwayAndTheMarginHoldsBack) {
  auto words = transcript_words_of({" Hi", ".", " there"});
  // The starts are moved by hand so that the halfway point is (1.0 + 1.5) / 2 = 1.25, which float
  // holds exactly and the comparison with == can rely on.
  words[1].start = 1.0f;
  words[2].start = 1.5f;
  const auto cut = words_cut_at_sentence(words, 3.0, 1.5, 0.35);
  ASSERT_TRUE(cut);
  EXPECT_EQ(*cut, (SentenceCut{2, 1.25f}));
  // The only sentence end starts later than duration − margin.
  words[1].start = 2.8f;
  // The limit is 3.0 - 0.35 = 2.65 and the full stop starts at 2.8. The entry before it, « Hi»,
  // ends no sentence, so nothing is left to cut at.
  words[2].start = 2.9f;
  EXPECT_EQ(words_cut_at_sentence(words, 3.0, 1.5, 0.35), std::nullopt);
}

TEST(WordsSince, SplitsAtWordStartsExceptInNoSpaceScripts) {
  struct Case {
    const char* name;
    std::vector<TimedWord> words;
    double time;
    const char* before;
    const char* from;
  };
  // With margin 0.6 a time of 1.5 gives the limit 0.9, so the split first lands on the entry
  // starting at 1.0. In « Good», « mor», «ning» that is "ning", and it moves back one entry to «
  // mor». The Korean row moves back twice, to the very first entry, which leaves the text before
  // it empty. The Chinese and Japanese rows stay at index 2.
  const Case cases[] = {
      {"time before every start", transcript_words_of({" Good", " morning"}), 0.0, "", "Good morning"},
      {"time after every start", transcript_words_of({" Good", " morning"}), 9.0, "Good morning", ""},
      {"back to the start of a word", transcript_words_of({" Good", " mor", "ning", " all"}), 1.5, "Good",
       "morning all"},
      {"Chinese does not move", transcript_words_of({"我", "们", "走", "吧"}), 1.5, "我们", "走吧"},
      {"Japanese does not move", transcript_words_of({"東", "京", "に", "行く"}), 1.5, "東京", "に行く"},
      {"Korean moves like Latin", transcript_words_of({" 안녕", "하", "세요", " 여러분"}), 1.5, "",
       "안녕하세요 여러분"},
      {"Spanish", transcript_words_of({" Bue", "nos", " dí", "as"}), 2.0, "Buenos", "días"},
  };
  for (const auto& c : cases) {
    // The margin is the same in all rows, so only `time` and the entries vary.
    const auto [before, from] = words_since(c.words, c.time, 0.6);
    EXPECT_EQ(before, c.before) << c.name;
    EXPECT_EQ(from, c.from) << c.name;
  }
}

TEST(MatchWordsToText, RemovesTheEndOfAFinalisedSentence) {
  struct Case {
    const char* name;
    std::vector<TimedWord> words;
    const char* text;
    bool lenient;
    bool strict;
  };
  const Case cases[] = {
      {"a lower-case fragment", transcript_words_of({" yes", ".", " And", " then"}), "No, I said", true, false},
      {"the same fragment compared", transcript_words_of({" yes", ".", " And", " then"}), "I said yes.", true, true},
      {"four pieces", transcript_words_of({" Thank", " you", " so", " much", ".", " Next"}), "Thank you so much.",
       false, true},
      {"the head may begin inside a word", transcript_words_of({" ting", ".", " Okay"}), "See you at the meeting.",
       true, true},
      {"too short to begin inside", transcript_words_of({" Ng", ".", " Okay"}), "Good morning.", false, false},
      {"percent", transcript_words_of({" By", " 50%", ".", " Then"}), "Sales grew by 50%.", true, true},
      {"other words", transcript_words_of({" Good", " bye", ".", " See"}), "Thank you.", false, false},
      {"no sentence end", transcript_words_of({" and", " then"}), "and then", false, false},
      {"the end is followed by a continuing piece", transcript_words_of({"3", ".", "5", " apples"}), "It was 3.", false,
       false},
      {"the end is the last entry", transcript_words_of({" Yes", "."}), "Yes.", true, true},
      {"Korean", transcript_words_of({" 감사합니다", ".", " 다음"}), "정말 감사합니다.", true, true},
      {"Spanish", transcript_words_of({" Muchas", " gracias", ".", " Bueno"}), "Muchas gracias.", true, true},
  };
  for (const auto& c : cases) {
    for (const bool lenient : {true, false}) {
      // Each mode needs its own copy, because a successful match erases entries from the list it
      // is given.
      auto words = c.words;
      const bool removed = match_words_to_text(words, c.text, lenient);
      EXPECT_EQ(removed, lenient ? c.lenient : c.strict) << c.name << (lenient ? " (lenient)" : " (strict)");
      if (!removed) {
        // A refusal must leave the list whole, since the caller goes on using the same entries.
        EXPECT_EQ(transcript_texts_of(words), transcript_texts_of(c.words))
            << c.name << ": the list must stay as it was";
      }
    }
  }
}

TEST(MatchWordsToText, KeepsTheRestInOrder) {
  auto words = transcript_words_of({" yes", ".", " And", " then"});
  // "whatever" shares no word with the list; the removal succeeds because "yes" begins in lower
  // case.
  ASSERT_TRUE(words_end_lenient(words, "whatever"));
  EXPECT_THAT(transcript_texts_of(words), ElementsAre(" And", " then"));
  // « And» was the third entry, so its start is still 1.0: entries move to the front with their
  // times unchanged.
  EXPECT_EQ(words[0].start, 1.0f);
  words = transcript_words_of({" Thank", " you", " so", " much", ".", " Next"});
  // The refused lenient call comes first on purpose of order: the strict call after it succeeds
  // only if the list was left as it was.
  EXPECT_FALSE(words_end_lenient(words, "Thank you so much."));
  EXPECT_TRUE(words_end_strict(words, "Thank you so much."));
  EXPECT_THAT(transcript_texts_of(words), ElementsAre(" Next"));
}

TEST(WordsWindow, ListsUnsureWholeWordsOnce) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The first "Hello" has -0.9 as its lowest confidence and is listed. The second has -0.8 and a
  // NaN that is ignored, so it is unsure too but already listed. For "서울에서" the -2.0 of its first
  // piece outweighs the -0.1 of the second.
  const std::vector<TimedWord> words = {
      {.text = " Hel", .start = 0.0f, .confidence = -0.9f},
      {.text = "lo", .start = 0.1f, .confidence = -0.1f},
      {.text = " world", .start = 0.2f, .confidence = -0.2f},
      {.text = ",", .start = 0.3f, .confidence = -3.0f},
      {.text = " Hel", .start = 0.4f, .confidence = -0.8f},
      {.text = "lo", .start = 0.5f, .confidence = nan},
      {.text = " Sam", .start = 0.6f},
      {.text = " 서울", .start = 0.7f, .confidence = -2.0f},
      {.text = "에서", .start = 0.8f, .confidence = -0.1f},
      {.text = " late", .start = 0.9f, .confidence = -4.0f},
  };
  // "world," is sure: the comma has no letter and does not count; " Sam" has no confidence.
  EXPECT_THAT(words_window(words, words.size(), -0.5f), ElementsAre("Hello", "서울에서", "late"));
  // The first nine entries end with «에서», so « late» is left out while the Korean word is still
  // complete.
  EXPECT_THAT(words_window(words, 9, -0.5f), ElementsAre("Hello", "서울에서"));
  // The lowest confidence is -4.0, which is not below -5.0, so no word is listed.
  EXPECT_THAT(words_window(words, words.size(), -5.0f), ElementsAre());
}

TEST(FollowedByText, LooksAtTheFirstCharacterThatIsNotWhiteSpace) {
  EXPECT_TRUE(followed_by_text(transcript_words_of({" ", " Then"})));
  // U+3000 is the ideographic space: white space in Unicode, though not the ASCII space that marks
  // a new word.
  EXPECT_TRUE(followed_by_text(transcript_words_of({"\u3000東京"})));
  // The blank entry is skipped and the first full stop then decides.
  EXPECT_FALSE(followed_by_text(transcript_words_of({" ", " ..."})));
  EXPECT_FALSE(followed_by_text(transcript_words_of({})));
  // Unlike followed_by_text, this test looks past leading punctuation, so "¿" does not hide the
  // letters.
  EXPECT_TRUE(word_has_text({.text = "¿Sí?"}));
  EXPECT_FALSE(word_has_text({.text = " ?!"}));
}

}  // namespace
}  // namespace tavro::asr
