// The Chinese and Japanese source readers: the numbers of a source line that a translation must carry,
// and the version-like codes that must reappear letter for letter.
//
//   kChineseSourceReader.read_numbers("我买了三个苹果，下午3点到，版本 2.0");
//   // numbers: {"三", 3}, {"3", 3, alternatives {15}}; codes: {"2.0"}
//
// Han numerals occur inside ordinary words all the time (一起, 统一, 第一), so a number written only in Han
// numerals counts only before a unit or counter word and when it is not 1, and six idioms that begin with
// a numeral (十分, 万一, 千万, 一番, 一部, 一点) are no numbers. A number with ASCII digits, or after 百分之,
// always counts, unless it is a code or part of a longer ASCII token (A4, iPhone15). A clock hour (3点,
// 15時) also matches the same hour on the other half of the day; 点 between Han digits is a decimal point
// where a large unit, a unit word other than 分 or 百分之 goes with the number (三点五亿, 十点五元). Every item has
// unit None. Both readers read the text prepared by "numguard/lang/han_text.h"; an item's text is taken from it
// (1,000元 gives "1000", full-width １２３ gives "123").
#pragma once

#include <string_view>

#include "numguard/model.h"

namespace tavro::numguard {

// han_read_numbers: the numeral items in order of their starts, then, when `japanese`, one item for each
// Japanese count word that occurs (ふたり ふたつ みっつ よっつ ふつか みっか よっか とおか はつか, in
// this order, each once); the codes in text order. Never fails.
NumberReading han_read_numbers(std::string_view text, bool japanese);

class JapaneseSourceReader final : public SourceNumberReader {
 public:
  constexpr JapaneseSourceReader() = default;

  // read_numbers: han_read_numbers of `text` with the Japanese count words.
  NumberReading read_numbers(std::string_view text) const override;
};

class ChineseSourceReader final : public SourceNumberReader {
 public:
  constexpr ChineseSourceReader() = default;

  // read_numbers: han_read_numbers of `text` without the Japanese count words, then one item for each of
  // 俩 (2), 倆 (2) and 仨 (3) that occurs, in this order.
  NumberReading read_numbers(std::string_view text) const override;
};

// The shared readers.
inline constexpr JapaneseSourceReader kJapaneseSourceReader{};
inline constexpr ChineseSourceReader kChineseSourceReader{};

}  // namespace tavro::numguard
