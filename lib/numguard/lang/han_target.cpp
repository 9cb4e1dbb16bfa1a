#include "numguard/lang/han_target.h"

#include <array>
#include <cmath>
#include <string>

#include "numguard/lang/han_internal.h"
#include "numguard/lang/han_text.h"

namespace tavro::numguard {
namespace {

struct HalfUnit {
  std::u32string_view unit;
  bool clock;  // a half hour is also 30 minutes
};
constexpr std::array<HalfUnit, 13> kHalfUnits{{
    {U"時間", false},
    {U"个小时", false},
    {U"個小時", false},
    {U"小时", false},
    {U"小時", false},
    {U"時", true},
    {U"点", true},
    {U"點", true},
    {U"年", false},
    {U"か月", false},
    {U"ヶ月", false},
    {U"个月", false},
    {U"個月", false},
}};
constexpr std::array<std::u32string_view, 2> kHalfWords{U"个半", U"個半"};

constexpr std::array<internal::CountWord, 22> kJapaneseCountWords{{
    {U"ひとり", 1}, {U"ふたり", 2},   {U"ひとつ", 1},  {U"ふたつ", 2},  {U"みっつ", 3},   {U"よっつ", 4},
    {U"いつつ", 5}, {U"むっつ", 6},   {U"ななつ", 7},  {U"やっつ", 8},  {U"ここのつ", 9}, {U"ついたち", 1},
    {U"ふつか", 2}, {U"みっか", 3},   {U"よっか", 4},  {U"いつか", 5},  {U"むいか", 6},   {U"なのか", 7},
    {U"ようか", 8}, {U"ここのか", 9}, {U"とおか", 10}, {U"はつか", 20},
}};

constexpr std::size_t kAfterWindow = 4;

std::vector<double> values_of(std::u32string_view chars) {
  const std::size_t n = chars.size();
  std::vector<double> values;
  for (std::size_t i = 0; i < n;) {
    if (!is_numeral_start(chars[i])) {
      ++i;
      continue;
    }
    const NumeralRun run = read_numeral_run(chars, i);
    const std::size_t d = run.run_end;
    const double v = run.run_value;
    values.insert(values.end(), run.digit_values.begin(), run.digit_values.end());
    values.push_back(v);
    // 三点五 may be 3.5 as well as 3:05.
    if (const std::optional<HanDecimal> decimal = read_han_decimal(chars, run)) values.push_back(decimal->value);
    const std::u32string_view after = chars.substr(d, kAfterWindow);
    for (const HalfUnit& h : kHalfUnits) {
      if (!after.starts_with(h.unit)) continue;
      const std::size_t mark = d + h.unit.size();
      if (mark < n && chars[mark] == U'半') {
        values.push_back(v + 0.5);
        if (h.clock) values.push_back(30);
      }
      break;
    }
    if (internal::begins_with_any(after, kHalfWords)) values.push_back(v + 0.5);
    i = std::max(i + 1, d);
  }
  // A digit run too large for a 64-bit float is no number.
  std::erase_if(values, [](double v) { return !std::isfinite(v); });
  return values;
}

}  // namespace

std::vector<double> han_values(std::string_view text) { return values_of(prepare_han_text(text)); }

std::vector<double> JapaneseTargetReader::read_values(std::string_view text) const {
  std::vector<double> values = han_values(text);
  internal::append_count_values(prepare_han_text(text), kJapaneseCountWords, values);
  return values;
}

std::vector<double> ChineseTargetReader::read_values(std::string_view text) const {
  std::vector<double> values = han_values(text);
  internal::append_count_values(prepare_han_text(text), internal::chinese_count_words(), values);
  return values;
}

}  // namespace tavro::numguard
