/*
 * Scans prepared Chinese or Japanese text for numerals and sorts each into a number, a code or
 * nothing. At each possible start the loop looks at the character before, reads the run of
 * numerals, and then tries a decimal written with 点, a version code and a plain number, in that
 * order; the first that fits consumes its characters. Count words are searched for separately
 * after the loop, so their items follow the numeral items.
 */
#include "numguard/lang/han_source.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "base/text.h"
#include "base/unicode.h"
#include "numguard/internal/chars.h"
#include "numguard/internal/items.h"
#include "numguard/lang/han_internal.h"
#include "numguard/lang/han_text.h"

namespace tavro::numguard {
namespace {

using internal::begins_with_any;

// The array size must equal the number of entries: a missing one would leave an empty view, which
// every text begins with, and each Han numeral would then seem to have a unit.
constexpr std::array<std::u32string_view, 56> kUnitWords{
    U"人",   U"名",         U"日", U"月", U"年",   U"時",   U"点",   U"點",   U"分",   U"秒",   U"歳", U"岁",
    U"歲",   U"回",         U"次", U"個", U"个",   U"つ",   U"本",   U"枚",   U"件",   U"円",   U"元", U"块",
    U"ドル", U"美元",       U"週", U"周", U"か月", U"ヶ月", U"カ月", U"時間", U"小时", U"小時", U"倍", U"割",
    U"%",    U"パーセント", U"台", U"社", U"家",   U"位",   U"号",   U"號",   U"天",   U"条",   U"條", U"种",
    U"種",   U"张",         U"張", U"杯", U"階",   U"层",   U"層",   U"箱",
};
constexpr std::array<std::u32string_view, 6> kIdioms{U"十分", U"万一", U"千万", U"一番", U"一部", U"一点"};
// These begin with the idiom 十分 but are durations: in 十分钟 the numeral 十 stands before the unit 分,
// and 10 is reported.
constexpr std::array<std::u32string_view, 3> kIdiomExceptions{U"十分钟", U"十分鐘", U"十分間"};
constexpr std::array<std::u32string_view, 4> kVersionWords{U"バージョン", U"ver", U"version", U"版本"};
// After a decimal these mean a duration and not a clock time: 三点五分钟 is 3.5 minutes, where 三点五分 is
// 3:05.
constexpr std::array<std::u32string_view, 2> kMinuteWords{U"分钟", U"分鐘"};

constexpr std::array<internal::CountWord, 9> kJapaneseCountWords{{
    {U"ふたり", 2},
    {U"ふたつ", 2},
    {U"みっつ", 3},
    {U"よっつ", 4},
    {U"ふつか", 2},
    {U"みっか", 3},
    {U"よっか", 4},
    {U"とおか", 10},
    {U"はつか", 20},
}};

// Windows around a number, in code points.
constexpr std::size_t kAfterWindow = 6;
// Ten characters hold the longest version word, "version" with seven, and up to three spaces after
// it. The six after a number hold パーセント, the longest unit word with five.
constexpr std::size_t kBeforeWindow = 10;

bool ascii_alphanumeric(char32_t c) { return base::is_ascii_letter(c) || base::is_ascii_digit(c); }

// The same clock hour on the other half of the day, for 3点, 15時 (not 3時間).
std::vector<double> clock_alternative(double value, std::u32string_view after) {
  const bool clock =
      (after.starts_with(U"時") && !after.starts_with(U"時間")) || after.starts_with(U"点") || after.starts_with(U"點");
  // Only whole hours have a counterpart: 3点 gives 15, 15時 gives 3, 12時 gives 0 and 24時 gives 12. A
  // 0 or anything above 24 gives none.
  if (!clock || value - std::trunc(value) != 0) return {};
  if (value >= 1 && value < 12) return {value + 12};
  if (value >= 12 && value <= 24) return {value - 12};
  return {};
}

bool version_context(std::u32string_view chars, std::size_t e) {
  // The comparison comes first because e is unsigned, and near the start of the text the
  // subtraction would wrap.
  const std::size_t from = e >= kBeforeWindow ? e - kBeforeWindow : 0;
  const std::u32string lowered = internal::lower_chars(chars.substr(from, e - from));
  std::u32string_view before = lowered;
  while (!before.empty() && base::is_white_space(before.back())) before.remove_suffix(1);
  return std::any_of(kVersionWords.begin(), kVersionWords.end(),
                     [&](std::u32string_view w) { return before.ends_with(w); });
}

}  // namespace

NumberReading han_read_numbers(std::string_view text, bool japanese) {
  const std::u32string prepared = prepare_han_text(text);
  const std::u32string_view chars = prepared;
  const std::size_t n = chars.size();
  NumberReading reading;
  for (std::size_t e = 0; e < n;) {
    if (!is_numeral_start(chars[e])) {
      ++e;
      continue;
    }
    bool v = false;
    if (e > 0) {
      const char32_t p = chars[e - 1];
      // The v counts as a version mark only when it starts its own token; in tv2 a letter precedes
      // it, so the branch below skips the digit.
      if ((p == U'v' || p == U'V') && (e == 1 || !ascii_alphanumeric(chars[e - 2]))) {
        v = true;
      } else if (ascii_alphanumeric(p) || p == U'.') {  // A4, iPhone15, .5
        // One step is enough for a longer token: in iPhone15 the 5 then finds the 1 before it and
        // is skipped in turn.
        ++e;
        continue;
      }
    }
    const bool percent = chars.substr(e).starts_with(U"百分之");
    // The numeral begins after the three characters of 百分之, but the item's text is still cut from
    // e: 百分之五 has the value 5 and keeps the prefix.
    const std::size_t start = percent ? e + 3 : e;
    if (start >= n) {
      ++e;
      continue;
    }
    const NumeralRun run = read_numeral_run(chars, start);
    const std::size_t d = run.run_end;
    if (d == start) {
      ++e;
      continue;
    }
    const std::u32string_view after = chars.substr(d, kAfterWindow);

    // 点 between Han digits is a decimal point where the number measures something: 三点五亿, 十点五元,
    // 百分之三点五. Before 分 it tells the time (三点五分 is 3:05), and alone it stays a clock hour.
    if (const std::optional<HanDecimal> decimal = read_han_decimal(chars, run)) {
      const std::u32string_view rest = chars.substr(decimal->end, kAfterWindow);
      const bool minutes = rest.starts_with(U"分") && !begins_with_any(rest, kMinuteWords);
      if (percent || decimal->scaled || (begins_with_any(rest, kUnitWords) && !minutes)) {
        internal::push_item(
            reading.numbers,
            NumberItem{base::utf32_to_utf8(chars.substr(e, decimal->end - e)), {}, decimal->value, NumberUnit::None});
        e = decimal->end;
        continue;
      }
    }

    if (run.has_ascii_digits) {
      // After a version word one point makes a code, as in 版本 2.0. Elsewhere it takes two points,
      // as in 1.2.3, or one point with 版 behind it, so a bare 2.0 stays a number. A leading v is
      // enough even without a point.
      const bool code = version_context(chars, e)
                            ? run.max_points > 0 || v
                            : v || run.max_points >= 2 || (run.max_points == 1 && after.starts_with(U"版"));
      if (code) {
        reading.codes.push_back((v ? "v" : "") + base::utf32_to_utf8(chars.substr(start, d - start)));
        e = d;
        continue;
      }
    }

    const bool strong = run.has_ascii_digits || percent;
    const bool unit = begins_with_any(after, kUnitWords);
    const double value = run.run_value;
    const std::u32string_view from_start = chars.substr(e, kAfterWindow);
    bool reported = false;
    // The idiom must begin at e, so 二十分 does not match 十分 and is read as 20 before the unit 分.
    if (begins_with_any(from_start, kIdioms) && !begins_with_any(from_start, kIdiomExceptions)) {
      reported = strong;
    } else {
      // 三个 is reported and 一个 is not, while 1个 is, because ASCII digits need neither a unit nor a
      // value other than 1.
      reported = strong || (unit && std::fabs(value - 1) > std::numeric_limits<double>::epsilon());
    }
    if (reported) {
      internal::push_item(reading.numbers, NumberItem{base::utf32_to_utf8(chars.substr(e, d - e)),
                                                      clock_alternative(value, after), value, NumberUnit::None});
    }
    e = std::max(e + 1, d);
  }
  if (japanese) internal::append_count_items(chars, kJapaneseCountWords, reading.numbers);
  return reading;
}

NumberReading JapaneseSourceReader::read_numbers(std::string_view text) const { return han_read_numbers(text, true); }

NumberReading ChineseSourceReader::read_numbers(std::string_view text) const {
  NumberReading reading = han_read_numbers(text, false);
  // This search runs on the text as given, not on the prepared copy. The temporary Chars lives
  // until the end of the statement, so it outlasts the call that reads from it.
  internal::append_count_items(internal::Chars(text).cps(), internal::chinese_count_words(), reading.numbers);
  return reading;
}

}  // namespace tavro::numguard
