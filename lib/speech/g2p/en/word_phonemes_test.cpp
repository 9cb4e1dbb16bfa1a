#include "speech/g2p/en/word_phonemes.h"

#include <string>

#include <gtest/gtest.h>

#include "base/testing/work_budget.h"
#include "speech/g2p/en/spelling.h"
#include "speech/g2p/en/suffixes.h"
#include "speech/testing/english_voice_folder.h"

namespace tavro::speech {
namespace {

using testing::EnglishVoiceFolder;

// The words the cases below need, with readings in the voice's alphabet.
const testing::Readings kWordPhonemesWords = {
    {"cat", "kˈæt"},
    {"dog", "dˈɔɡ"},
    {"box", "bˈɑks"},
    {"stop", "stˈɑp"},
    {"bake", "bˈAk"},
    {"want", "wˈɑnt"},
    {"quick", "kwˈɪk"},
    {"judge", "ʤˈʌʤ"},
    {"kiss", "kˈɪs"},
    {"play", "plˈA"},
    {"run", "ɹˈʌn"},
    {"make", "mˈAk"},
    {"lunch", "lˈʌnʧ"},
    {"Paris", "pˈɛɹɪs"},
    {"école", "ˌAkˈɔl"},
    {"don't", "dˈOnt"},
    {"three", "θɹˈi"},
    {"five", "fˈIv"},
    {"dollars", "dˈɑləɹz"},
    {"F", "ˈɛf"},
    {"B", "bˈi"},
    {"I", "ˈI"},
    {"X", "ˈɛks"},
    {"A", "ˈA"},
    {"C", "sˈi"},
    {"D", "dˈi"},
    {"E", "ˈi"},
    {"2", "tˈu"},
    {"é", "ˈA"},
    {"pass", "pˈæs"},
    {"word", "wˈɜɹd"},
    {"passw", "pˈæsw"},
    {"ord", "ˈɔɹd"},
    {"need", "nˈid"},
};

struct ReadCase {
  const char* word;
  const char* reading;
};

void expect_readings(const EnglishVoiceFolder& voice, const std::vector<ReadCase>& cases) {
  for (const ReadCase& c : cases) {
    EXPECT_EQ(word_phonemes(voice.map(), c.word), c.reading) << c.word;
  }
}

TEST(LexiconLookup, TriesTheWordLowerCasedThenCapitalised) {
  const EnglishVoiceFolder voice(kWordPhonemesWords);
  const struct {
    const char* word;
    std::optional<std::string_view> reading;
  } cases[] = {
      {"cat", "kˈæt"},        {"CAT", "kˈæt"},     {"Cat", "kˈæt"},     {"PARIS", "pˈɛɹɪs"},
      {"paris", "pˈɛɹɪs"},    {"Paris", "pˈɛɹɪs"}, {"ÉCOLE", "ˌAkˈɔl"}, {"DON'T", "dˈOnt"},
      {"cats", std::nullopt}, {"", std::nullopt},  {"f", "ˈɛf"},  // "F" as the capitalised form
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lexicon_lookup(voice.map(), c.word), c.reading) << c.word;
  }
}

TEST(LexiconLookup, CapitalisesOnlyAnAsciiFirstLetter) {
  const EnglishVoiceFolder voice({{"École", "ˌAkˈɔl"}, {"Zoe", "zˈOi"}});
  EXPECT_EQ(lexicon_lookup(voice.map(), "école"), std::nullopt);
  EXPECT_EQ(lexicon_lookup(voice.map(), "ZOE"), "zˈOi");
}

TEST(SuffixPhonemes, ReadsAHeldStemWithItsEnding) {
  const EnglishVoiceFolder voice(kWordPhonemesWords);
  const struct {
    const char* word;
    std::optional<std::string> reading;
  } cases[] = {
      {"cats", "kˈæts"},                              // s after t
      {"dogs", "dˈɔɡz"},                              // z after a voiced sound
      {"cat's", "kˈæts"},                             // possessive
      {"boxes", "bˈɑksᵻz"},                           // "boxe" is not held: the es rule
      {"judges", "ʤˈʌʤᵻz"},                           // "judge" is held: ᵻz after ʤ
      {"kisses", "kˈɪsᵻz"},   {"stopped", "stˈɑpt"},  // the doubled p undone; t after p
      {"baked", "bˈAkt"},                             // "bak" is not held: the e candidate
      {"wanted", "wˈɑntᵻd"},                          // ᵻd after t
      {"needed", "nˈidᵻd"},                           // ᵻd after d
      {"played", "plˈAd"},    {"running", "ɹˈʌnɪŋ"}, {"making", "mˈAkɪŋ"},  {"playing", "plˈAɪŋ"},
      {"quickly", "kwˈɪkli"}, {"CATS", "kˈæts"},     // read lower-cased
      {"s", std::nullopt},    {"is", std::nullopt},  // a stem of 1 byte is not looked up
      {"ing", std::nullopt},  {"ly", std::nullopt},  {"cat", std::nullopt}, {"catz", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(suffix_phonemes(voice.map(), c.word), c.reading) << c.word;
  }
}

TEST(SpellLetters, ReadsEachHeldCharacter) {
  const EnglishVoiceFolder voice(kWordPhonemesWords);
  EXPECT_EQ(spell_letters(voice.map(), "FBI"), "ˈɛfbˈiˈI");
  EXPECT_EQ(spell_letters(voice.map(), "fbi"), "ˈɛfbˈiˈI");
  EXPECT_EQ(spell_letters(voice.map(), "F2Q"), "ˈɛftˈu");  // Q is not held
  EXPECT_EQ(spell_letters(voice.map(), "é"), "ˈA");
  EXPECT_EQ(spell_letters(voice.map(), "QZ"), "");
}

TEST(WordPhonemes, TakesTheFirstWayThatReads) {
  const EnglishVoiceFolder voice(kWordPhonemesWords);
  expect_readings(voice, {
                             {"cat", "kˈæt"},
                             {"CAT", "kˈæt"},
                             {"cats", "kˈæts"},
                             // Capitals: fewer than six are spelled; six or more are read by the rules.
                             {"FBI", "ˈɛfbˈiˈI"},
                             {"ABCDE", "ˈAbˈisˈidˈiˈi"},
                             {"ABCDEF", "ˈæbkdɛf"},
                             {"Fbi", "fbˈɪ"},
                             // Compounds: the longest held left part first, the right part's stress secondary.
                             {"lunchbox", "lˈʌnʧbˌɑks"},
                             {"lunchboxes", "lˈʌnʧbˌɑksᵻz"},
                             {"password", "pˈæswˌɔɹd"},
                             {"catdog", "kˈætdˌɔɡ"},
                             // A single character is spelled; a silent one is left out.
                             {"x", "ˈɛks"},
                             {"é", "ˈA"},
                             {"ü", ""},
                             // The letter rules, last.
                             {"zorp", "zˈɔɹp"},
                             {"日本", ""},
                             // Digits.
                             {"mp3", "mp θɹˈi"},
                             {"5", "fˈIv"},
                             {"$5", "fˈIv dˈɑləɹz"},
                             {"3x", "θɹˈi ˈɛks"},
                             {"x5x", "ˈɛks fˈIv ˈɛks"},
                             {"5日本", "fˈIv"},  // a suffix read as nothing leaves no space behind
                         });
}

TEST(WordPhonemes, SkipsCompoundCutsWithShortRightParts) {
  // The cuts after "lunchb" and "lunchbo" would read if they were tried.
  const EnglishVoiceFolder voice({{"lunch", "lˈʌnʧ"},
                                  {"box", "bˈɑks"},
                                  {"lunchbo", "WRONG"},
                                  {"x", "WRONG"},
                                  {"lunchb", "WRONG"},
                                  {"ox", "WRONG"}});
  EXPECT_EQ(word_phonemes(voice.map(), "lunchbox"), "lˈʌnʧbˌɑks");
  // Both parts need three characters: "catx" has no cut, "cat" + "dog" has.
  const EnglishVoiceFolder short_parts({{"ca", "kˈæ"}, {"tdog", "WRONG"}, {"cat", "kˈæt"}, {"og", "WRONG"}});
  EXPECT_EQ(word_phonemes(short_parts.map(), "catdog"), "kˈætdɑɡ");
}

TEST(WordsPhonemes, ReadsEachSpacedWordAndDropsEmptyOnes) {
  const EnglishVoiceFolder voice(kWordPhonemesWords);
  EXPECT_EQ(words_phonemes(voice.map(), "five  dollars "), "fˈIv dˈɑləɹz");
  EXPECT_EQ(words_phonemes(voice.map(), "cat ü dog"), "kˈæt dˈɔɡ");
  EXPECT_EQ(words_phonemes(voice.map(), "  "), "");
}

TEST(WordPhonemes, LongWordsAndNumberChains) {
  const EnglishVoiceFolder voice(kWordPhonemesWords);
  const std::string letters(200000, 'b');
  base::testing::expect_within_budget("a long word", [&] {
    EXPECT_EQ(word_phonemes(voice.map(), letters), std::string(100000, 'b'));  // each doubled b read once
  });
  std::string compound;
  for (int i = 0; i < 20000; ++i) compound += "cat";
  base::testing::expect_within_budget("a long compound", [&] { word_phonemes(voice.map(), compound); });

  // Each suffix of "$5$5..." is a number again: read in a loop, to any length.
  std::string money;
  for (int i = 0; i < 100000; ++i) money += "$5";
  std::string reading;
  base::testing::expect_within_budget("a chain of numbers", [&] { reading = word_phonemes(voice.map(), money); });
  EXPECT_EQ(std::count(reading.begin(), reading.end(), ' '), 2 * 100000 - 1);
  EXPECT_TRUE(reading.starts_with("fˈIv dˈɑləɹz fˈIv"));

  const std::string digits(100000, '7');
  base::testing::expect_within_budget("a long digit run", [&] { word_phonemes(voice.map(), digits); });
}

}  // namespace
}  // namespace tavro::speech
