/*
 * Checks the two halves of the pinyin codec: first the letters and tone that parsing yields, then
 * the IPA reached by parsing and converting together. Spellings that parse but have no IPA appear
 * in the second table with an empty result, which keeps the two kinds of failure apart.
 */
#include "speech/g2p/zh/pinyin.h"

#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

// "àá" gives "aa": the parser accepts letters that form no real syllable. "lv" and "lǜ" must agree
// on the letter ü, or later lookups would miss. The failing rows include a lone combining mark,
// which sets a tone but leaves no letters.
TEST(PinyinParse, TakesLettersAndTheLastToneMark) {
  const struct {
    const char* text;
    std::optional<PinyinSyllable> syllable;
  } cases[] = {
      {"zhōng", PinyinSyllable{"zhong", 1}},
      {"cháng", PinyinSyllable{"chang", 2}},
      {"de", PinyinSyllable{"de", 5}},
      {"lv", PinyinSyllable{"lü", 5}},
      {"lǜ", PinyinSyllable{"lü", 4}},
      {"lüè", PinyinSyllable{"lüe", 4}},
      {"ḿ", PinyinSyllable{"m", 2}},
      {"ǹg", PinyinSyllable{"ng", 4}},
      {"ê", PinyinSyllable{"ê", 5}},
      {"ê\u0300", PinyinSyllable{"ê", 4}},
      {"a\u0301", PinyinSyllable{"a", 2}},
      {"ma\u0304\u030C", PinyinSyllable{"ma", 3}},  // the last mark wins
      {"àá", PinyinSyllable{"aa", 2}},
      {" \tzhōng\u3000", PinyinSyllable{"zhong", 1}},
      // Failures.
      {"Zhōng", std::nullopt},
      {"zhong1", std::nullopt},
      {"zhō ng", std::nullopt},
      {"ế", std::nullopt},
      {"a\u0302", std::nullopt},
      {"\u0301", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"zh\xFF", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pinyin_parse(c.text), c.syllable) << c.text;
  }
}

// The rows follow the branches of pinyin_ipa. jū and wǔ both end in a written u but must differ, y
// against u, and so must jī and zhī, i against ɨ.
TEST(PinyinIpa, ReadsInitialsFinalsAndTones) {
  const struct {
    const char* pinyin;
    const char* ipa;
  } cases[] = {
      {"zhōng", "ꭧʊ→ŋ"},
      {"guó", "kwo↗"},
      {"cháng", "ꭧʰa↗ŋ"},
      {"lv", "ly"},
      {"lǜ", "ly↘"},
      {"nǚ", "ny↓"},
      {"lüè", "lɥe↘"},
      // j, q, x
      {"jū", "ʨy→"},
      {"qún", "ʨʰy↗n"},
      {"xuě", "ɕɥe↓"},
      {"juān", "ʨɥɛ→n"},
      {"xiōng", "ɕjʊ→ŋ"},
      {"jiǔ", "ʨjou↓"},
      // Zero initials.
      {"yī", "i→"},
      {"yě", "je↓"},
      {"yú", "y↗"},
      {"yuǎn", "ɥɛ↓n"},
      {"yuè", "ɥe↘"},
      {"yún", "y↗n"},
      {"yín", "i↗n"},
      {"yīng", "i→ŋ"},
      {"yòng", "jʊ↘ŋ"},
      {"yǒu", "jou↓"},
      {"wǒ", "wo↓"},
      {"wǔ", "u↓"},
      {"wēng", "wə→ŋ"},
      {"wèi", "wei↘"},
      {"ài", "ai↘"},
      {"ē", "ɤ→"},
      // Contracted finals.
      {"liù", "ljou↘"},
      {"guì", "kwei↘"},
      {"lùn", "lwə↘n"},
      // The apical vowel.
      {"sī", "sɨ→"},
      {"rì", "ɻɨ↘"},
      {"zhī", "ꭧɨ→"},
      {"cí", "ʦʰɨ↗"},
      {"shì", "ʂɨ↘"},
      {"jī", "ʨi→"},
      {"bǐ", "pi↓"},
      // Whole syllables.
      {"ér", "ɚ↗"},
      {"ḿ", "m↗"},
      {"ǹg", "ŋ↘"},
      {"ō", "ɔ→"},
      {"hng", "hŋ"},
      {"ê\u0300", "ɛ↘"},
      {"yō", "jɔ→"},
      // The neutral tone.
      {"de", "tɤ"},
      {"ma", "ma"},
      // Syllables the tables do not cover.
      {"br", ""},
      {"j", ""},
      {"b", ""},
      {"zhr", ""},
  };
  for (const auto& c : cases) {
    const auto syllable = pinyin_parse(c.pinyin);
    // Stops the test at a spelling that does not parse, since the next line dereferences the
    // result.
    ASSERT_TRUE(syllable) << c.pinyin;
    EXPECT_EQ(pinyin_ipa(*syllable), c.ipa) << c.pinyin;
  }
  // Built by hand, because pinyin_parse cannot return empty letters or a tone of 9.
  EXPECT_EQ(pinyin_ipa(PinyinSyllable{"", 1}), "");
  EXPECT_EQ(pinyin_ipa(PinyinSyllable{"ma", 9}), "ma");  // a tone out of range writes no arrow
}

}  // namespace
}  // namespace tavro::speech
