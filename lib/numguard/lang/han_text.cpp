#include "numguard/lang/han_text.h"

#include <algorithm>

#include "base/text.h"
#include "numguard/internal/chars.h"
#include "numguard/internal/cjk.h"
#include "numguard/internal/decimal.h"

namespace tavro::numguard {
namespace {

enum class NumeralClass { None, Digit, SmallUnit, LargeUnit };

struct Numeral {
  NumeralClass kind = NumeralClass::None;
  double value = 0;
};

Numeral numeral_of(char32_t c) {
  switch (c) {
    case U'十': return {NumeralClass::SmallUnit, 10};
    case U'百': return {NumeralClass::SmallUnit, 100};
    case U'千': return {NumeralClass::SmallUnit, 1000};
    case U'万':
    case U'萬': return {NumeralClass::LargeUnit, 1e4};
    case U'億':
    case U'亿': return {NumeralClass::LargeUnit, 1e8};
    case U'兆': return {NumeralClass::LargeUnit, 1e12};
    default: break;
  }
  const int d = internal::chinese_numeral(c);  // 0 to 9 here: 十 is handled above
  if (d >= 0) return {NumeralClass::Digit, static_cast<double>(d)};
  return {};
}

}  // namespace

std::u32string han_chars(std::string_view text) {
  const internal::Chars chars(text);
  std::u32string out = chars.cps();
  for (char32_t& c : out) {
    if (internal::is_fullwidth_digit(c)) {
      c -= 0xFEE0;
    } else if (c == U'\uFF05') {
      c = U'%';
    } else if (c == U'\uFF0E') {
      c = U'.';
    }
  }
  return out;
}

std::u32string drop_digit_group_commas(std::u32string_view chars) {
  const auto digit = [&](std::size_t k) { return k < chars.size() && base::is_ascii_digit(chars[k]); };
  std::u32string out;
  out.reserve(chars.size());
  std::size_t run_start = 0;  // where the digits before position i start
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (digit(i)) {
      out.push_back(c);
      continue;
    }
    // A thousands comma: whole digits before it (no decimal fraction), exactly three digits after it.
    // "，" is also the clause comma of Chinese: 2.0，15 and 15，20 are two numbers each.
    const bool comma = c == U',' || c == U'\uFF0C';
    const bool fraction = run_start >= 2 && chars[run_start - 1] == U'.' && digit(run_start - 2);
    run_start = i + 1;
    if (comma && digit(i - 1) && !fraction && digit(i + 1) && digit(i + 2) && digit(i + 3) && !digit(i + 4)) continue;
    out.push_back(c);
  }
  return out;
}

std::u32string prepare_han_text(std::string_view text) { return drop_digit_group_commas(han_chars(text)); }

bool is_numeral_start(char32_t c) { return base::is_ascii_digit(c) || numeral_of(c).kind != NumeralClass::None; }

NumeralRun read_numeral_run(std::u32string_view chars, std::size_t start) {
  NumeralRun run;
  double x = 0;
  bool has_value = false;
  bool after_han_digit = false;
  double section = 0;
  double total = 0;
  const auto digit = [&](std::size_t k) { return k < chars.size() && base::is_ascii_digit(chars[k]); };
  std::size_t i = start;
  while (i < chars.size()) {
    const char32_t c = chars[i];
    if (base::is_ascii_digit(c)) {
      std::string ascii;
      std::size_t points = 0;
      while (digit(i) || (i < chars.size() && chars[i] == U'.' && digit(i + 1))) {
        points += chars[i] == U'.' ? 1 : 0;
        ascii.push_back(static_cast<char>(chars[i++]));
      }
      run.max_points = std::max(run.max_points, points);
      x = internal::digit_run_value(ascii);
      has_value = true;
      after_han_digit = false;
      run.has_ascii_digits = true;
      run.digit_values.push_back(x);
      continue;
    }
    const Numeral numeral = numeral_of(c);
    if (numeral.kind == NumeralClass::Digit) {
      x = after_han_digit ? x * 10 + numeral.value : numeral.value;
      has_value = true;
      after_han_digit = true;
    } else if (numeral.kind == NumeralClass::SmallUnit) {
      // 零 holds a place, it multiplies nothing: 十万零十 is 100010.
      const bool zero_place = after_han_digit && x == 0;
      section += has_value && !zero_place ? x * numeral.value : numeral.value;
      has_value = false;
      after_han_digit = false;
    } else if (numeral.kind == NumeralClass::LargeUnit) {
      const double s = section + (has_value ? x : 0);
      total += (s == 0 ? 1 : s) * numeral.value;
      section = 0;
      has_value = false;
      after_han_digit = false;
    } else {
      break;
    }
    ++i;
  }
  run.run_end = i;
  run.run_value = section + total + (has_value ? x : 0);
  return run;
}

std::optional<HanDecimal> read_han_decimal(std::u32string_view chars, const NumeralRun& run) {
  std::size_t k = run.run_end;
  if (run.has_ascii_digits || k >= chars.size() || (chars[k] != U'点' && chars[k] != U'點')) return std::nullopt;
  std::string digits;
  for (++k; k < chars.size() && numeral_of(chars[k]).kind == NumeralClass::Digit; ++k) {
    digits.push_back(static_cast<char>('0' + static_cast<int>(numeral_of(chars[k]).value)));
  }
  if (digits.empty() || (k < chars.size() && numeral_of(chars[k]).kind == NumeralClass::SmallUnit)) return std::nullopt;
  const std::optional<double> value = internal::parse_decimal(internal::shortest_decimal(run.run_value) + "." + digits);
  if (!value) return std::nullopt;
  HanDecimal decimal{k, *value, false};
  for (; k < chars.size() && numeral_of(chars[k]).kind == NumeralClass::LargeUnit; ++k) {
    decimal.value *= numeral_of(chars[k]).value;
    decimal.scaled = true;
  }
  decimal.end = k;
  return decimal;
}

}  // namespace tavro::numguard
