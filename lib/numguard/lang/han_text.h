// Han text preparation and numeral runs, shared by the Chinese and Japanese readers: a text as code points
// with full-width digits, percent signs and full stops folded to ASCII and the commas between digit groups
// dropped, and one way of composing a run of ASCII digits and Han numerals into a number.
//
//   const std::u32string chars = prepare_han_text("１,２００円と三万五千元");  // U"1200円と三万五千元"
//   read_numeral_run(chars, 6).run_value;                                 // 35000
//   read_numeral_run(U"1.5万", 0).run_value;                               // 15000
//
// Consecutive Han digits read positionally (二〇二四 is 2024), units multiply what stands before them
// (三百五十 is 350) and a unit with nothing before it, or after the placeholder 零, counts once (十二 is 12,
// 万 is 10000, 十万零十 is 100010). Pure functions; never fail.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::numguard {

// han_chars: the code points of `text` (invalid bytes read as U+FFFD) with U+FF10..U+FF19 folded to
// "0".."9", U+FF05 to "%" and U+FF0E to "." (the full-width comma stays).
std::u32string han_chars(std::string_view text);

// drop_digit_group_commas: `chars` without the thousands commas, "," or "，" after whole digits and before
// exactly three digits (1,000,000 gives 1000000, 1，234 gives 1234). Every other comma stays: "，" is also
// the clause comma, so 2.0，15 and 1,2,3 keep theirs, and 1, 000 too.
std::u32string drop_digit_group_commas(std::u32string_view chars);

// prepare_han_text: drop_digit_group_commas of han_chars of `text`; what both readers work on.
std::u32string prepare_han_text(std::string_view text);

// is_numeral_start: an ASCII digit or one of the 21 numerals 〇 零 一 二 两 兩 三 四 五 六 七 八 九 十 百 千
// 万 萬 億 亿 兆.
bool is_numeral_start(char32_t c);

// NumeralRun: one run of ASCII digit runs and Han numerals.
struct NumeralRun {
  std::size_t run_end = 0;  // index of the first code point after the run
  double run_value = 0;
  bool has_ascii_digits = false;     // the run holds at least one ASCII digit run
  std::size_t max_points = 0;        // the most points inside one ASCII digit run
  std::vector<double> digit_values;  // every ASCII digit run's value, in text order

  friend bool operator==(const NumeralRun&, const NumeralRun&) = default;
};

// read_numeral_run: the run that begins at `start` of `chars`. An ASCII digit run takes a "." only before
// a digit; one with two points or more (1.2.3) counts 0, one too large for a 64-bit float +infinity (the
// readers drop such values). A start that is no numeral (or past the end) gives {start, 0}.
NumeralRun read_numeral_run(std::u32string_view chars, std::size_t start);

// HanDecimal: a number written in Han numerals with 点 (點) as its decimal point.
struct HanDecimal {
  std::size_t end = 0;  // after the fraction and the large units that multiply it
  double value = 0;
  bool scaled = false;  // a large unit follows the fraction (三点五亿)

  friend bool operator==(const HanDecimal&, const HanDecimal&) = default;
};

// read_han_decimal: the decimal that `run`, read from `chars`, begins when it holds no ASCII digits and 点
// or 點 and Han digits follow it, the digits not followed by a small unit: 三点五 3.5, 十点一四 10.14,
// 三点五亿 350000000. Whether such a text is a decimal or a time of day (三点五 may be 3:05) is the
// reader's to tell. Nullopt when it is no decimal: 三点半, 三点二十 (a time), 3点5, 三点.
std::optional<HanDecimal> read_han_decimal(std::u32string_view chars, const NumeralRun& run);

}  // namespace tavro::numguard
