// The syllables of Sino-Korean numerals, one table for every reader of Korean numbers (the recognizer's
// spoken numbers, the number check of translations): the nine digits, the two words for zero, and the units.
//
//   base::sino_korean_digit(U'삼') == 3u;   base::sino_korean_unit(U'만') == 10'000;
#pragma once

#include <cstdint>
#include <optional>

namespace tavro::base {

// sino_korean_digit: 일 1, 이 2, 삼 3, 사 4, 오 5, 육 6, 칠 7, 팔 8, 구 9; none for any other character.
constexpr std::optional<unsigned> sino_korean_digit(char32_t c) {
  switch (c) {
    case U'일': return 1;
    case U'이': return 2;
    case U'삼': return 3;
    case U'사': return 4;
    case U'오': return 5;
    case U'육': return 6;
    case U'칠': return 7;
    case U'팔': return 8;
    case U'구': return 9;
    default: return std::nullopt;
  }
}

// is_sino_korean_zero: 영 and 공, zero as a digit is read (영점오, 공삼일).
constexpr bool is_sino_korean_zero(char32_t c) { return c == U'영' || c == U'공'; }

// kSinoKoreanMyriad: the least of the myriads; the units below it are the small ones.
inline constexpr std::uint64_t kSinoKoreanMyriad = 10'000;

// sino_korean_unit: the small units 십 10, 백 100, 천 1000 and the myriads 만 10^4, 억 10^8, 조 10^12; 0 for
// any other character.
constexpr std::uint64_t sino_korean_unit(char32_t c) {
  switch (c) {
    case U'십': return 10;
    case U'백': return 100;
    case U'천': return 1000;
    case U'만': return kSinoKoreanMyriad;
    case U'억': return 100'000'000;
    case U'조': return 1'000'000'000'000;
    default: return 0;
  }
}

}  // namespace tavro::base
