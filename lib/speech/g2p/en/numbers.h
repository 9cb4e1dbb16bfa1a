// English numbers written out as words, so that the English reader reads them like any other words:
// amounts of money, percentages, decimals, ordinals, years, and digit runs too long for a 64-bit value.
//
//   number_reading("1984");    // words "nineteen eighty four"
//   number_reading("$3.75");   // words "three dollars and seventy five cents"
//   number_reading("21st");    // words "twenty first": an ordinal's suffix is not read
//   number_reading("5kg");     // words "five", suffix "kg"
//   number_words(123);         // "one hundred twenty three"
//
// Pure functions over constant tables; never fail.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavro::speech {

// number_reading: the English words of `word`, a word of split_words that begins with "$" or an ASCII digit,
// and the suffix read after them.
// A leading "$" makes it dollars and a trailing "%" a percentage; the number is the longest run of digits,
// commas and full stops after the "$" (without the separators it ends with), the rest as written its suffix.
// The number's part before its first full stop is the integer (commas dropped), the rest its fraction:
//   - the integer: nothing when empty; digit by digit beyond 64 bits; a year when it is 4 digits from 1100 to
//     2099 but not 2000 to 2009, with no fraction, comma, "$", "%" or ordinal ("nineteen hundred",
//     "nineteen oh five", "twenty ten"); else number_words, whose last word becomes an ordinal when the
//     suffix is "st", "nd", "rd" or "th" in any case (then the suffix is not read);
//   - a dollar fraction of 2 characters gives "{integer} dollars and {cents} cents" and nothing more, with
//     "dollar" for an integer of one and "cent" for one cent; any other fraction " point" and a word per
//     digit;
//   - then " percent", " dollar" (integer exactly "1", no fraction) or " dollars", and the suffix.
// `words` may begin with a space; the reader reads the suffix itself, without copying it.
struct NumberWordsAndSuffix {
  std::string words;
  std::string_view suffix;  // as written, a view into the word; empty for an ordinal and after dollars and cents
};
NumberWordsAndSuffix number_reading(std::string_view word);

// number_words: `value` in English words, tens and units joined by a space ("twenty one"), no "and"
// ("one hundred twenty three"), scales up to trillion ("one thousand trillion" for 10^15).
std::string number_words(std::uint64_t value);

// digit_words: a word per ASCII digit of `digits` ("zero" to "nine"), one space apart; other characters are
// skipped.
std::string digit_words(std::string_view digits);

}  // namespace tavro::speech
