// English number words: the word pass of the English source reader (twenty-five, one hundred and five,
// nineteen eighty-four, three point one four, an hour and a half) and the tokens, tables and unit items
// that the English readers share.
//
//   EnglishSourceReader().read_numbers("It took two and a half hours.");  // {"two", 2.5, Hour, alt. {150}}
//
// The word "one" is far more often a pronoun than a number: a lone one is skipped unless a scale word
// follows it or it begins "one and a half". Pure functions over constant tables; never fail.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numguard/model.h"

namespace tavro::numguard {

// english_unit_item: an item of `value` with the time unit that `word` (lower case) names, and for minute,
// hour, decade and century words the value in the next smaller unit as its alternative; unit None without
// alternatives for any other word (also an empty one). The item's text is empty: the caller fills it.
NumberItem english_unit_item(double value, std::string_view word);

// lone_one: whether lower-cased token `at` of `words` is "one" or "second" standing alone: the last token,
// or followed neither by a scale word (hundred, thousand, million, billion, trillion) nor by "point" and a
// number word (one point five). False past the end.
bool lone_one(const std::vector<std::string_view>& words, std::size_t at);

// The shared word tables, by lower-case word.
std::optional<double> english_scale(std::string_view word);  // hundred 100 ... trillion 1e12
std::optional<int> english_ordinal(std::string_view word);   // third 3 ... thirtieth 30 (not first or second)

}  // namespace tavro::numguard
