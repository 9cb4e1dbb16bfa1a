// The Mandarin reader's three tables, each read from one data file of the voice folder:
//   "kMandarin.txt"  one reading per character (pinyin-data, from Unihan's kMandarin), e.g. U+4E2D: zhōng,zhòng  # 中
//   "pinyin.txt"     readings of whole phrases (phrase-pinyin-data), e.g. 中国: zhōng guó
//   "dict.txt"       jieba's word frequencies, e.g. 中国 2345 ns
// A line that does not fit its form is skipped on its own; nothing in a file's text is an error. Lines end
// at line feeds, a carriage return before a line feed belonging to the ending.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/text_hash.h"
#include "speech/g2p/zh/pinyin.h"

namespace tavro::speech {

inline constexpr std::string_view kCharacterReadingsFile = "kMandarin.txt";
inline constexpr std::string_view kPhraseReadingsFile = "pinyin.txt";
inline constexpr std::string_view kWordFrequenciesFile = "dict.txt";

using CharacterTable = std::unordered_map<char32_t, PinyinSyllable>;
using PhraseTable = base::TextMap<std::vector<PinyinSyllable>>;  // a syllable per character, in order

// FrequencyTable: how often each word occurs, and the sum of every frequency read.
struct FrequencyTable {
  base::TextMap<std::uint64_t> words;
  std::uint64_t total = 0;
};

// character_table_load: the readings of a "kMandarin.txt" text. A line is cut at its first "#"; the part
// before its first ":", trimmed, is "U+" and a hexadecimal number (either case) that names a Unicode scalar
// value (no surrogate, nothing above U+10FFFF); the part after it is cut at every "," and " ", and the first
// piece pinyin_parse accepts is the reading. The first line for a character wins. Other lines add nothing.
CharacterTable character_table_load(std::string_view text);

// character_table_fix: lays the four readings the tables get wrong for speech over `table`, whatever it
// holds: 长 cháng, 啊 a, 得 de, 地 dì.
void character_table_fix(CharacterTable& table);

// phrase_table_load: the readings of a "pinyin.txt" text. A line is cut at its first "#"; the part before
// its first ":", trimmed, is the phrase; the part after it, split at white space, its syllables (pieces
// pinyin_parse rejects are dropped). A line is kept only when the phrase has at least two characters and
// as many as it has syllables; the first line for a phrase wins.
PhraseTable phrase_table_load(std::string_view text);

// frequency_table_load: the frequencies of a "dict.txt" text. A line is split at white space: the word, then
// its frequency as a decimal number of 64 bits (a leading "+" allowed), then pieces that are ignored. Lines
// with fewer pieces, or whose frequency is not such a number (a sign alone, "-", letters, too large), are
// skipped. A word listed twice has the sum of both; sums that would pass 64 bits stay at the largest value.
FrequencyTable frequency_table_load(std::string_view text);

}  // namespace tavro::speech
