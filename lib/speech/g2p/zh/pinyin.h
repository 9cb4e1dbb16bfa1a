// Pinyin syllables: the codec between the tone-marked Hanyu Pinyin of the Mandarin reader's data files
// (zhōng, yī yī duì yìng) and the IPA with tone arrows that the built-in voice reads.
//
//   PinyinSyllable zhong = *pinyin_parse("zhōng");   // {"zhong", 1}
//   pinyin_ipa(zhong);                               // "ꭧʊ→ŋ"
//   pinyin_ipa(*pinyin_parse("lv"));                 // "ly": v is ü, no mark is the neutral tone 5
//   pinyin_parse("zhong1");                          // nothing: tone numbers, capitals and digits fail
//
// Pure functions; no state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::speech {

// PinyinSyllable: a syllable without its tone mark, and its tone.
struct PinyinSyllable {
  std::string letters;    // a to z, ü and ê; never empty
  std::uint8_t tone = 5;  // 1 to 4, or 5 for the neutral tone (no mark)

  friend bool operator==(const PinyinSyllable&, const PinyinSyllable&) = default;
};

// pinyin_parse: the syllable `text` (white space at its ends trimmed), or nothing. Lower-case a to z are
// letters (v is ü); ü and ê are letters; a letter with a tone mark (ā á ǎ à of a e i o u ü, ń ň ǹ, ḿ) is
// its base letter and sets the tone; a combining macron, acute, caron or grave (U+0304, U+0301, U+030C,
// U+0300) sets tone 1, 2, 3 or 4. The last mark read sets the tone. Anything else (a capital, a digit, a
// space inside, another mark, a precomposed ê with a tone) fails, and so does a text without letters.
std::optional<PinyinSyllable> pinyin_parse(std::string_view text);

// pinyin_ipa: the IPA of `syllable`, its initial then its final, with the tone arrow (→ ↗ ↓ ↘, none for
// tone 5) after the vowel nucleus and before a final n or ŋ; "" when the tables do not cover the syllable
// (a final they lack, an initial alone).
std::string pinyin_ipa(const PinyinSyllable& syllable);

}  // namespace tavro::speech
