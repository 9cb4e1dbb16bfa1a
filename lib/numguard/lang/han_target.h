// The Chinese and Japanese target readers: every value a translation into Chinese or Japanese contains.
// Where the source readers are strict these are generous: every numeral run counts, whatever stands
// around it, with no idioms and no codes, the spoken halves add the half value (三点半, 两个半小时,
// 三年半, 3か月半), and 点 between Han digits also reads as a decimal point (三点五亿 is also 350000000).
//
//   han_values("三点半");        // {3, 3.5, 30}: the half hour also in minutes
//   han_values("2024年");        // {2024, 2024}: the digit run, then the run's value
//   kChineseTargetReader.read_values("我们俩");  // {2}
#pragma once

#include <string_view>
#include <vector>

#include "numguard/model.h"

namespace tavro::numguard {

// han_values: for each numeral run of the prepared text ("numguard/lang/han_text.h") in order, the values
// of its ASCII digit runs, then its value, then the decimal it begins (read_han_decimal), then the value
// + 0.5 when 半 follows a half unit (時間 个小时 個小時 小时 小時 時 点 點 年 か月 ヶ月 个月 個月; with 30
// more after a clock unit) or the run is followed by 个半 or 個半. Never fails; empty for a text without
// numerals.
std::vector<double> han_values(std::string_view text);

class JapaneseTargetReader final : public TargetNumberReader {
 public:
  constexpr JapaneseTargetReader() = default;

  // read_values: han_values of `text`, then the value of each Japanese count word that occurs (ひとり
  // ふたり ひとつ ... ここのつ, ついたち ふつか ... とおか はつか, each once, in table order).
  // read_typed_values is the default (every unit None).
  std::vector<double> read_values(std::string_view text) const override;
};

class ChineseTargetReader final : public TargetNumberReader {
 public:
  constexpr ChineseTargetReader() = default;

  // read_values: han_values of `text`, then 2 if it holds 俩, 2 if it holds 倆 and 3 if it holds 仨.
  // read_typed_values is the default (every unit None).
  std::vector<double> read_values(std::string_view text) const override;
};

// The shared readers.
inline constexpr JapaneseTargetReader kJapaneseTargetReader{};
inline constexpr ChineseTargetReader kChineseTargetReader{};

}  // namespace tavro::numguard
