/*
 * Splits a number at its first point, reads the integer part by value in groups of four digits,
 * and spells the fraction digit by digit. integer_reading words the groups from the highest down
 * through group_words, which holds the irregular sounds. An integer part that is too long or not
 * purely digits goes to digits_reading instead.
 */
#include "speech/g2p/ja/numbers.h"

#include <cstdint>

#include "base/text.h"

namespace tavro::speech {
namespace {

// Four digits for each of the four units; a longer limit would need more entries in
// kJapaneseGroupUnits.
constexpr std::size_t kLongestGroupedInteger = 16;

// The digit must be '0' to '9', as the index is not checked; callers test it first.
std::string_view digit_word(char digit) { return kJapaneseDigitWords[static_cast<std::size_t>(digit - '0')]; }

// group_words: the words of one group of four digits (`value` below 10000) at `position` from the right.
std::string group_words(unsigned value, std::size_t position) {
  const unsigned thousands = value / 1000;
  const unsigned hundreds = value / 100 % 10;
  const unsigned tens = value / 10 % 10;
  const unsigned units = value % 10;
  std::string words;
  switch (thousands) {
    case 0: break;
    // 1000 is せん, but 10000000 is いっせんまん.
    case 1: words += position == 0 ? "せん" : "いっせん"; break;
    case 3: words += "さんぜん"; break;
    case 8: words += "はっせん"; break;
    default: words.append(kJapaneseDigitWords[thousands]).append("せん");
  }
  switch (hundreds) {
    case 0: break;
    case 1: words += "ひゃく"; break;
    case 3: words += "さんびゃく"; break;
    case 6: words += "ろっぴゃく"; break;
    case 8: words += "はっぴゃく"; break;
    default: words.append(kJapaneseDigitWords[hundreds]).append("ひゃく");
  }
  // Ten takes no digit word before it: 12 is じゅーに, 20 is にじゅー.
  if (tens == 1) {
    words += "じゅー";
  } else if (tens != 0) {
    words.append(kJapaneseDigitWords[tens]).append("じゅー");
  }
  if (units != 0) words += kJapaneseDigitWords[units];
  return words;
}

std::string integer_reading(std::string_view integer) {
  if (integer.size() > kLongestGroupedInteger || !base::is_all_ascii_digits(integer)) {
    return digits_reading(integer);
  }
  std::uint64_t value = *base::decimal_value(integer);  // 16 digits always fit
  if (value == 0) return std::string(kJapaneseDigitWords[0]);
  unsigned groups[kJapaneseGroupUnits.size()] = {};
  for (unsigned& group : groups) {
    group = static_cast<unsigned>(value % 10000);
    value /= 10000;
  }
  std::string words;
  // The test compares before it decrements, so the unsigned index stops after 0 without being used
  // wrapped.
  for (std::size_t position = kJapaneseGroupUnits.size(); position-- > 0;) {
    // 100000000 is therefore いちおく, with no まん.
    if (groups[position] == 0) continue;
    words += group_words(groups[position], position);
    words += kJapaneseGroupUnits[position];
  }
  return words;
}

}  // namespace

std::string number_reading(std::string_view number) {
  std::string plain;
  for (const char c : number) {
    if (c != ',') plain.push_back(c);
  }
  const std::size_t point = plain.find('.');
  const std::string_view text(plain);
  // Without a point, the npos length takes the whole text.
  std::string words = integer_reading(text.substr(0, point));
  if (point == std::string_view::npos) return words;
  const std::string_view fraction = text.substr(point + 1);
  // A trailing point is silent: "3." is さん.
  if (fraction.empty()) return words;
  words += "てん";
  for (const char c : fraction) {
    // "1.2.3" gives いちてんにてんさん.
    if (c == '.') {
      words += "てん";
    } else if (base::is_ascii_digit(c)) {
      words += digit_word(c);
    }
  }
  return words;
}

std::string digits_reading(std::string_view digits) {
  std::string words;
  for (const char c : digits) {
    if (base::is_ascii_digit(c)) words += digit_word(c);
  }
  return words;
}

}  // namespace tavro::speech
