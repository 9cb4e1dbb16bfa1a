// Numbers written with ASCII digits, read as Chinese numerals by the Mandarin reader before it cuts the
// text into words: quantities by the rules of 万 and 亿 groups, years and long numbers digit by digit.
//
//   read_numbers("2个");          // "两个": 2 before a measure word of the 两 list
//   read_numbers("10500");        // "一万零五百"
//   read_numbers("1999年");       // "一九九九年"
//   read_numbers("50%");          // "百分之五十"
//   read_numbers("3.14");         // "三点一四"
//
// Pure: text in, text out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavro::speech {

// The characters after which a lone digit 2 is read 两 (39).
inline constexpr std::u32string_view kLiangBefore =
    U"千万亿个位名种次天年岁周倍点件条本张只台份家层部场句遍块辆间双套页组项杯首门节";

// The longest integer read as a quantity; longer ones are read digit by digit.
inline constexpr std::size_t kLongestQuantityDigits = 12;

// read_digits: the digit character (零 一 二 ... 九) of each ASCII digit of `digits`; other characters write
// nothing.
std::string read_digits(std::string_view digits);

// quantity_reading: the numerals of `value` (0 to 999,999,999,999): groups of four digits with 万 and 亿, a
// 零 for skipped zeros, 两 for a leading 2 group and every thousands digit 2, 十 without 一 at the very
// start; 0 is 零.
std::string quantity_reading(std::uint64_t value);

// read_numbers: `text` (any bytes: invalid UTF-8 is repaired as U+FFFD) with every number written in ASCII
// digits (digits, and a ',' or '.' with a digit right after it) replaced by its numerals. Commas are
// dropped; an integer part of 13 digits or more, or of 4 digits before 年, is read digit by digit; a lone 2
// before a character of kLiangBefore is 两; a fraction is 点 and its digits; a '%' after the number makes
// it 百分之 and the number, and goes. Everything else is copied.
std::string read_numbers(std::string_view text);

}  // namespace tavro::speech
