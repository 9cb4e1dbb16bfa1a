// The Korean target reader: every value a Korean translation may express, with the time unit it was
// written with. It reads generously (a value read in excess does no harm, one it misses makes a source
// number look lost): the parts of a number and its total (3만 5천 gives 3, 5 and 35000), a half added to a
// number (3시간 반, 두 시 반; half past a clock hour is also 30 minutes), a duration folded into one unit
// (2시간 30분 is also 2.5 hours), Sino-Korean numerals anywhere (이십), and native number words (스물다섯,
// 서너, 이틀).
//
//   kKoreanTargetReader.read_typed_values("2시간 30분");
//   // {2, Hour}, {2, Hour}, {30, Minute}, {30, Minute}, {2.5, Hour}
//   kKoreanTargetReader.read_values("세 시 반");  // {3.5, 30, 3}
#pragma once

#include <string_view>
#include <vector>

#include "numguard/model.h"

namespace tavro::numguard {

class KoreanTargetReader final : public TargetNumberReader {
 public:
  constexpr KoreanTargetReader() = default;

  // read_values: the values of read_typed_values, in the same order.
  std::vector<double> read_values(std::string_view text) const override;

  // read_typed_values: in this order, the numbers written with digits and scale characters (each part and
  // the total, with the time unit after it); the halves and folded durations; then with unit None the
  // Sino-Korean numerals of two characters or more worth 10 or more (or a scale syllable alone before a
  // counter, money or time word: 만 원, 천 명; a closing 일 may be the day counter: 이십팔일 is the 28th),
  // the native words that stand as words, the native compounds, approximate counts (both values) and day
  // counts that occur anywhere. A comma between two digits is dropped first (1,000 is 1000); any other
  // comma ends a number. Never fails; an empty list for a text without numbers.
  std::vector<TypedValue> read_typed_values(std::string_view text) const override;
};

// The one shared Korean target reader.
inline constexpr KoreanTargetReader kKoreanTargetReader{};

}  // namespace tavro::numguard
