// The Korean source reader: the numbers of a Korean line that a translation must carry, and the codes
// (version numbers, dotted numbers) that must reappear letter for letter.
//
//   kKoreanSourceReader.read_numbers("버전 2.1은 3시간 반 뒤, 약 1,000명에게 3만 5천 원씩");
//   // numbers: {"3", 3.5, Hour, {210}}, {"1,000", 1000}, {"3만 5천", 35000}; codes: {"2.1"}
//
// It reads sparingly: every item is a number the guard will insist on. Digits are read with Korean scale
// characters (3만 5천, 1.5만), a percent sign, a half (3시간 반) and a clock hour (3시 also matches 15); a
// number glued to Latin letters (5G, 10km) is an identifier, not a number. Then the word numbers of
// "numguard/lang/ko_word_numbers.h" follow.
#pragma once

#include <string_view>

#include "numguard/model.h"

namespace tavro::numguard {

class KoreanSourceReader final : public SourceNumberReader {
 public:
  constexpr KoreanSourceReader() = default;

  // read_numbers: the digit numbers in text order, then the word numbers in token order; the digit codes,
  // then the spoken codes. An item's text is the number as written, trimmed of white space. Never fails;
  // an empty reading for a text without numbers.
  NumberReading read_numbers(std::string_view text) const override;
};

// The one shared Korean source reader.
inline constexpr KoreanSourceReader kKoreanSourceReader{};

}  // namespace tavro::numguard
