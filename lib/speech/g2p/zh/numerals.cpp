/*
 * Finds runs of ASCII digits in a text and writes Chinese numerals in their place, copying the
 * rest. Each number is cut into an integer part and a fraction, and the character after it helps
 * choose between a digit-by-digit reading, 两 and a quantity. Quantities are built from the highest
 * group of four digits down, with 零 inside a group added by group_reading and 零 between groups by
 * quantity_reading.
 */
#include "speech/g2p/zh/numerals.h"

#include <array>

#include "base/text.h"

namespace tavro::speech {
namespace {

constexpr std::array<std::string_view, 10> kDigitCharacters{"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
constexpr std::array<std::string_view, 4> kPlaceUnits{"千", "百", "十", ""};  // thousands to units
constexpr std::array<std::string_view, 3> kGroupUnits{"", "万", "亿"};
constexpr std::string_view kZero = "零";
constexpr std::string_view kLiang = "两";
constexpr std::string_view kPoint = "点";
constexpr std::string_view kPercentOf = "百分之";
constexpr std::size_t kYearDigits = 4;

// group_reading: the numerals of one group of four digits; `first_group` when no group was written before.
std::string group_reading(unsigned group, bool first_group) {
  // Thousands come first, so an index into this array is also an index into kPlaceUnits.
  const std::array<unsigned, 4> digits{group / 1000, group / 100 % 10, group / 10 % 10, group % 10};
  std::string out;
  bool written = false;
  bool zeros_between = false;
  for (std::size_t place = 0; place < digits.size(); ++place) {
    const unsigned digit = digits[place];
    if (digit == 0) {
      // Zeros before the first written digit are left to the caller, and trailing ones are dropped
      // because no later digit uses the flag. 1001 gives 一千零一: two zeros, one 零.
      zeros_between = written;
      continue;
    }
    if (zeros_between) out += kZero;
    zeros_between = false;
    // Only the thousands take 两, so 200 stays 二百. The next branch drops 一 from a ten that opens
    // the whole number: 15 is 十五, but 110 is 一百一十 and the 12 of 10012 is 一十二.
    if (place == 0 && digit == 2) {
      out += kLiang;
    } else if (!(place == 2 && digit == 1 && !written && first_group)) {
      out += kDigitCharacters[digit];
    }
    out += kPlaceUnits[place];
    written = true;
  }
  return out;
}

}  // namespace

std::string read_digits(std::string_view digits) {
  std::string out;
  for (const char c : digits) {
    if (base::is_ascii_digit(c)) out += kDigitCharacters[static_cast<std::size_t>(c - '0')];
  }
  return out;
}

std::string quantity_reading(std::uint64_t value) {
  if (value == 0) return std::string(kZero);
  // Lowest group first, so the index also selects 万 or 亿. Three groups hold twelve digits;
  // anything above would be cut off.
  const std::array<unsigned, 3> groups{static_cast<unsigned>(value % 10000),
                                       static_cast<unsigned>(value / 10000 % 10000),
                                       static_cast<unsigned>(value / 100000000 % 10000)};
  std::string out;
  bool written = false;
  bool zero_group_skipped = false;
  for (std::size_t position = groups.size(); position-- > 0;) {
    const unsigned group = groups[position];
    if (group == 0) {
      zero_group_skipped = true;
      continue;
    }
    if (!written && group == 2 && position > 0) {
      out += kLiang;
    } else {
      // A group under 1000 has a zero thousands place, so 10500 (groups 1 and 500) gives 一万零五百.
      // 100001000 needs 零 for its skipped 万 group, although its last group is 1000.
      if (written && (group < 1000 || zero_group_skipped)) out += kZero;
      out += group_reading(group, !written);
    }
    out += kGroupUnits[position];
    written = true;
    zero_group_skipped = false;
  }
  return out;
}

std::string read_numbers(std::string_view text) {
  const std::u32string chars = base::code_points(text);
  const auto digit_at = [&](std::size_t at) { return at < chars.size() && base::is_ascii_digit(chars[at]); };
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < chars.size();) {
    if (!digit_at(at)) {
      base::append_utf8(out, chars[at++]);
      continue;
    }
    std::size_t end = at;
    // A separator joins the number only when a digit follows, so "3." leaves its full stop in the
    // text.
    while (digit_at(end) || (end < chars.size() && (chars[end] == U',' || chars[end] == U'.') && digit_at(end + 1))) {
      ++end;
    }
    std::string number;
    base::ipa_push_codepoints(number, std::u32string_view(chars).substr(at, end - at));
    const char32_t next = end < chars.size() ? chars[end] : U'\0';  // U+0000: the text ends there

    const std::size_t point = number.find('.');
    const std::string_view integer = std::string_view(number).substr(0, point);
    const std::string_view fraction =
        point == std::string::npos ? std::string_view() : std::string_view(number).substr(point + 1);
    std::string reading;
    if (integer.size() > kLongestQuantityDigits || (integer.size() == kYearDigits && next == U'年')) {
      // The comparison is with the text, not the value: "02个" gives 二个, and 2.5个 keeps 二 because
      // it has a fraction.
      reading = read_digits(integer);
    } else if (integer == "2" && fraction.empty() && next != U'\0' &&
               kLiangBefore.find(next) != std::u32string_view::npos) {
      reading = kLiang;
    } else {
      reading = quantity_reading(base::decimal_value(integer).value_or(0));
    }
    // In "1.2.3" the fraction is "2.3"; read_digits passes over the second point and gives 二三.
    if (!fraction.empty()) reading.append(kPoint).append(read_digits(fraction));

    if (next == U'%') {
      out.append(kPercentOf).append(reading);
      // Steps over the sign, which 百分之 has already put into words.
      ++end;
    } else {
      out += reading;
    }
    at = end;
  }
  return out;
}

}  // namespace tavro::speech
