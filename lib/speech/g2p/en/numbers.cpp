/*
 * Turns a written number into English words in two layers. number_words builds a 64-bit value from
 * the constant tables, calling itself on the quotient and the remainder, and ordinal_words and
 * year_words build on its output. number_reading takes the parts cut out by number_token, chooses
 * one reading for the integer, then appends the fraction, percent and dollar words in that order.
 * Whatever it leaves as suffix is for the caller to read.
 */
#include "speech/g2p/en/numbers.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/text.h"
#include "base/unicode.h"
#include "speech/g2p/number_token.h"

namespace tavro::speech {
namespace {

constexpr std::array<std::string_view, 20> kUnits{
    "zero", "one",    "two",    "three",    "four",     "five",    "six",     "seven",     "eight",    "nine",
    "ten",  "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen",
};
// Indexed by the tens digit. The entries for 0 and 1 only keep the index aligned: number_words
// takes values under 20 from kUnits.
constexpr std::array<std::string_view, 10> kTens{
    "", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety",
};

struct Scale {
  std::uint64_t value;
  std::string_view word;
};
// Must stay in descending order, because number_words takes the first scale that is not above the
// value. With "thousand" first, 2,000,000 would read "two thousand thousand".
constexpr std::array<Scale, 4> kScales{{
    {1'000'000'000'000, "trillion"},
    {1'000'000'000, "billion"},
    {1'000'000, "million"},
    {1'000, "thousand"},
}};

struct OrdinalException {
  std::string_view cardinal;
  std::string_view ordinal;
};
// Holds just the last words that the "ieth" and "th" rules of ordinal_word would get wrong, such
// as "fiveth".
constexpr std::array<OrdinalException, 7> kOrdinalExceptions{{
    {"one", "first"},
    {"two", "second"},
    {"three", "third"},
    {"five", "fifth"},
    {"eight", "eighth"},
    {"nine", "ninth"},
    {"twelve", "twelfth"},
}};

constexpr std::array<std::string_view, 4> kOrdinalSuffixes{"st", "nd", "rd", "th"};

std::string ordinal_word(std::string_view cardinal) {
  const auto* exception = std::ranges::find(kOrdinalExceptions, cardinal, &OrdinalException::cardinal);
  if (exception != kOrdinalExceptions.end()) return std::string(exception->ordinal);
  if (cardinal.ends_with('y')) return std::string(cardinal.substr(0, cardinal.size() - 1)) + "ieth";
  return std::string(cardinal) + "th";
}

// ordinal_words: `value` in words with its last word as an ordinal ("one hundred first").
std::string ordinal_words(std::uint64_t value) {
  const std::string words = number_words(value);
  // Only the last word changes: 121 keeps "one hundred twenty " and turns "one" into "first". A
  // value of a single word has no space and is converted whole.
  const std::size_t space = words.rfind(' ');
  if (space == std::string::npos) return ordinal_word(words);
  return words.substr(0, space + 1) + ordinal_word(std::string_view(words).substr(space + 1));
}

// year_words: a year read in two halves ("nineteen eighty four"), when `value` is read so.
std::optional<std::string> year_words(std::uint64_t value) {
  // Without the 2000 to 2009 exception, 2000 would read "twenty hundred" and 2005 "twenty oh
  // five".
  if (value < 1100 || value > 2099 || (value >= 2000 && value <= 2009)) return std::nullopt;
  const std::uint64_t high = value / 100;
  const std::uint64_t low = value % 100;
  if (low == 0) return number_words(high) + " hundred";
  if (low < 10) return number_words(high) + " oh " + number_words(low);
  return number_words(high) + " " + number_words(low);
}

// is_ordinal_suffix: whether `suffix`, lower-cased, is one of kOrdinalSuffixes. Two characters lower-case
// from at most six bytes, so a longer suffix is not lower-cased at all (suffixes can be long).
bool is_ordinal_suffix(std::string_view suffix) {
  if (suffix.size() > 6) return false;
  return std::ranges::find(kOrdinalSuffixes, base::to_lower(suffix)) != kOrdinalSuffixes.end();
}

}  // namespace

// Each recursive call gets a smaller value, so the recursion ends. A zero remainder is skipped,
// which keeps "zero" out of everything but the value 0 itself.
std::string number_words(std::uint64_t value) {
  if (value < 20) return std::string(kUnits[value]);
  if (value < 100) {
    std::string words(kTens[value / 10]);
    if (value % 10 != 0) (words += ' ') += kUnits[value % 10];
    return words;
  }
  if (value < 1000) {
    std::string words = number_words(value / 100) + " hundred";
    if (value % 100 != 0) words += " " + number_words(value % 100);
    return words;
  }
  // The search cannot fail here: values under 1000 have returned above, and the last scale is
  // 1000. The quotient may itself exceed 999 for trillions, and the recursive call then gives it
  // scales of its own.
  const Scale& scale = *std::ranges::find_if(kScales, [value](const Scale& s) { return value >= s.value; });
  std::string words = number_words(value / scale.value) + " " + std::string(scale.word);
  if (value % scale.value != 0) words += " " + number_words(value % scale.value);
  return words;
}

std::string digit_words(std::string_view digits) {
  std::string words;
  for (const char c : digits) {
    if (c < '0' || c > '9') continue;
    if (!words.empty()) words += ' ';
    words += kUnits[static_cast<std::size_t>(c - '0')];
  }
  return words;
}

NumberWordsAndSuffix number_reading(std::string_view word) {
  const auto [dollar, percent, number, suffix] = number_token(word);
  const std::size_t point = number.find('.');
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
  std::string integer_digits(number.substr(0, point));
  // Commas go before the conversion and before the length test below, so both see digits alone.
  std::erase(integer_digits, ',');
  const std::optional<std::uint64_t> value = base::decimal_value(integer_digits);
  const bool ordinal = is_ordinal_suffix(suffix);

  NumberWordsAndSuffix reading;
  std::string& words = reading.words;
  if (!integer_digits.empty()) {
    // Tests the digits as written, not the value: "01984" has five digits and stays a plain
    // number. The comma is looked for in `number`, since integer_digits has already lost it.
    const bool may_be_year = fraction.empty() && number.find(',') == std::string_view::npos && !percent && !dollar &&
                             !ordinal && integer_digits.size() == 4;
    std::optional<std::string> year = value && may_be_year ? year_words(*value) : std::nullopt;
    // No value means the digits do not fit in 64 bits, so they are read one by one.
    if (!value) {
      words = digit_words(integer_digits);
    } else if (year) {
      words = std::move(*year);
    } else {
      words = ordinal ? ordinal_words(*value) : number_words(*value);
    }
  }

  if (!fraction.empty()) {
    if (dollar && fraction.size() == 2) {
      // Dollars and cents say all there is: nothing follows them. One of either is singular.
      const std::uint64_t cents = base::decimal_value(fraction).value_or(0);
      // Compares the value, so "01" counts as one too. An empty optional is unequal to 1 and takes
      // the plural.
      words += value == 1u ? " dollar and " : " dollars and ";
      words += number_words(cents) + (cents == 1 ? " cent" : " cents");
      return reading;
    }
    words += " point";
    // A fraction can hold further full stops, which are passed over: "1.2.3" has the fraction
    // "2.3" and gives " point two three".
    for (const char c : fraction) {
      if (base::is_ascii_digit(c)) (words += ' ') += kUnits[static_cast<std::size_t>(c - '0')];
    }
  }
  if (percent) words += " percent";
  if (dollar) words += integer_digits == "1" && fraction.empty() ? " dollar" : " dollars";
  // The suffix is a view, so the caller must keep the text behind `word` alive while using it.
  if (!ordinal) reading.suffix = suffix;
  return reading;
}

}  // namespace tavro::speech
