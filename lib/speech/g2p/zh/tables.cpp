/*
 * Turns the text of each data file into a lookup table, one line at a time. The two readings files
 * share one path: keyed_line cuts the line, then the key and the pinyin pieces are checked, and
 * the first line accepted for a key stays. The frequency file is split at white space and adds
 * repeated words up instead. character_table_fix works on a finished character table and
 * overwrites what was loaded.
 */
#include "speech/g2p/zh/tables.h"

#include <charconv>
#include <limits>
#include <optional>
#include <string>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::speech {
namespace {

// KeyedLine: a line of the two readings files: the key before its first ":" (trimmed), the readings after.
struct KeyedLine {
  // Both views point into the text given to the loader, so they hold only while that text does;
  // what goes into a table is converted or copied first.
  std::string_view key;
  std::string_view readings;
};

// keyed_line: `line` without its comment (from the first "#") cut at its first ":", or nothing without one.
std::optional<KeyedLine> keyed_line(std::string_view line) {
  // Without a "#", find gives npos and substr keeps the whole line. A line such as "#: a b"
  // becomes empty here, so its colon is not seen.
  const std::string_view content = line.substr(0, line.find('#'));
  const std::size_t colon = content.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return KeyedLine{base::trim_white_space(content.substr(0, colon)), content.substr(colon + 1)};
}

std::optional<char32_t> scalar_value(std::string_view key) {
  if (!key.starts_with("U+")) return std::nullopt;
  key.remove_prefix(2);
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value, 16);
  // from_chars stops at the first character that is no hexadecimal digit, so "4g00" parses as 4
  // with `end` short of the key's end; that comparison rejects it. A number over 32 bits comes
  // back as an error.
  if (key.empty() || error != std::errc() || end != key.data() + key.size()) return std::nullopt;
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return static_cast<char32_t>(value);
}

// Tries the pieces from left to right: "Sān,sān" fails on the first and returns the second.
// Neighbouring separators give empty pieces, which are tried and passed over like other rejected
// ones. The last piece has no separator after it, so npos both takes the rest and ends the loop.
std::optional<PinyinSyllable> first_reading(std::string_view readings) {
  while (true) {
    const std::size_t cut = readings.find_first_of(", ");
    if (std::optional<PinyinSyllable> syllable = pinyin_parse(readings.substr(0, cut))) return syllable;
    if (cut == std::string_view::npos) return std::nullopt;
    readings.remove_prefix(cut + 1);
  }
}

std::optional<std::uint64_t> frequency_value(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  return base::decimal_value(text);
}

// Compares with the room left before adding, because the unsigned sum itself would wrap: with `a`
// at the maximum the room is 0, and adding 5 returns the maximum.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

CharacterTable character_table_load(std::string_view text) {
  CharacterTable table;
  for (const std::string_view line : base::split_lines(text)) {
    const std::optional<KeyedLine> keyed = keyed_line(line);
    if (!keyed) continue;
    const std::optional<char32_t> character = scalar_value(keyed->key);
    // A character counts as taken only once a reading was stored, so a line whose pieces are all
    // rejected leaves room for a later line.
    if (!character || table.contains(*character)) continue;
    if (std::optional<PinyinSyllable> reading = first_reading(keyed->readings)) {
      table.emplace(*character, std::move(*reading));
    }
  }
  return table;
}

void character_table_fix(CharacterTable& table) {
  static constexpr struct {
    char32_t character;
    std::string_view reading;
  } kFixed[] = {{U'长', "cháng"}, {U'啊', "a"}, {U'得', "de"}, {U'地', "dì"}};
  // The parse result is dereferenced unchecked, so a reading added to kFixed must be one
  // pinyin_parse accepts.
  for (const auto& fixed : kFixed) table.insert_or_assign(fixed.character, *pinyin_parse(fixed.reading));
}

PhraseTable phrase_table_load(std::string_view text) {
  PhraseTable table;
  for (const std::string_view line : base::split_lines(text)) {
    const std::optional<KeyedLine> keyed = keyed_line(line);
    if (!keyed) continue;
    const std::string_view phrase = keyed->key;
    std::vector<PinyinSyllable> syllables;
    for (const std::string_view piece : base::split_at_white_space(keyed->readings)) {
      if (std::optional<PinyinSyllable> syllable = pinyin_parse(piece)) syllables.push_back(std::move(*syllable));
    }
    // Counts code points, not bytes: "中国" is 6 bytes but 2 characters, to match 2 syllables.
    const std::size_t characters = base::code_points(phrase).size();
    if (characters < 2 || characters != syllables.size() || table.contains(phrase)) continue;
    table.emplace(std::string(phrase), std::move(syllables));
  }
  return table;
}

FrequencyTable frequency_table_load(std::string_view text) {
  FrequencyTable table;
  for (const std::string_view line : base::split_lines(text)) {
    const std::vector<std::string_view> pieces = base::split_at_white_space(line);
    if (pieces.size() < 2) continue;
    const std::optional<std::uint64_t> frequency = frequency_value(pieces[1]);
    if (!frequency) continue;
    // The total grows by each accepted line, repeats included: "中国 100" and "中国 20" add 120 to it,
    // the same as the word's own sum.
    table.total = saturating_add(table.total, *frequency);
    // A new word starts at 0, so first and repeated lines share the addition below, and a word
    // with frequency 0 is still listed.
    auto [entry, added] = table.words.try_emplace(std::string(pieces[0]), 0);
    entry->second = saturating_add(entry->second, *frequency);
  }
  return table;
}

}  // namespace tavro::speech
