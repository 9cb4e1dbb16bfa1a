// The English source reader: the numbers of an English line that a translation must carry, and the codes
// (version numbers, dotted numbers, short decimals without a unit) that must reappear letter for letter.
//
//   kEnglishSourceReader.read_numbers("Update to v2.1 within 3 hours, about 1,500 users.");
//   // numbers: {"3", 3, Hour, {180}}, {"1,500", 1500}; codes: {"v2.1"}
//
// Digits are read with their suffixes (2nd, 5k), percent signs, scale words (2 million), halves (3 and a
// half) and time units; then the number words of "numguard/lang/en_words.h". A number glued to letters
// (A4, mp3, 3am, 5kg) is no number. A short decimal is a code unless it measures something: a currency
// sign before it or a unit, currency or quantity word after it makes it a number ($4.69, 18.5 km, 2.5 hours).
#pragma once

#include <string_view>

#include "numguard/model.h"

namespace tavro::numguard {

class EnglishSourceReader final : public SourceNumberReader {
 public:
  constexpr EnglishSourceReader() = default;

  // read_numbers: the digit numbers in text order, then the word numbers in token order; the codes in text
  // order. Never fails; an empty reading for a text without numbers.
  NumberReading read_numbers(std::string_view text) const override;
};

// The one shared English source reader.
inline constexpr EnglishSourceReader kEnglishSourceReader{};

}  // namespace tavro::numguard
