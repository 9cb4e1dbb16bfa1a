#include "numguard/lang/han_text.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text.h"
#include "numguard/internal/chars.h"

namespace tavro::numguard {

void PrintTo(const NumeralRun& r, std::ostream* os) {
  *os << "{end " << r.run_end << ", " << r.run_value << ", ascii " << r.has_ascii_digits << ", points " << r.max_points
      << ", " << r.digit_values.size() << " digit values}";
}

namespace {

double value_of(std::string_view text) { return read_numeral_run(prepare_han_text(text), 0).run_value; }

TEST(HanText, FoldsFullWidthFormsAndDropsGroupCommas) {
  EXPECT_EQ(han_chars("１２３％．５"), U"123%.5");
  EXPECT_EQ(han_chars("１，２"), U"1，2");  // the full-width comma is not folded
  EXPECT_EQ(han_chars("\xff"
                      "1"),
            U"\uFFFD1");
  EXPECT_EQ(drop_digit_group_commas(U"1,000,000"), U"1000000");
  EXPECT_EQ(drop_digit_group_commas(U"1，234"), U"1234");
  EXPECT_EQ(drop_digit_group_commas(U"1, 000"), U"1, 000");
  // Commas that separate numbers stay: the clause comma "，" stands between digits all the time.
  EXPECT_EQ(drop_digit_group_commas(U"2.0，15時"), U"2.0，15時");
  EXPECT_EQ(drop_digit_group_commas(U"3.14，300"), U"3.14，300");
  EXPECT_EQ(drop_digit_group_commas(U"15，20"), U"15，20");
  EXPECT_EQ(drop_digit_group_commas(U"1,2,3"), U"1,2,3");
  EXPECT_EQ(drop_digit_group_commas(U"1,0000"), U"1,0000");
  EXPECT_EQ(drop_digit_group_commas(U"v1.2，1,000元"), U"v1.2，1000元");
  EXPECT_EQ(drop_digit_group_commas(U"三,000"), U"三,000");
  EXPECT_EQ(drop_digit_group_commas(U",1,"), U",1,");
  EXPECT_EQ(prepare_han_text("１,２００円"), U"1200円");
}

TEST(HanText, NumeralStarts) {
  for (char32_t c : std::u32string_view(U"0123456789〇零一二两兩三四五六七八九十百千万萬億亿兆")) {
    EXPECT_TRUE(is_numeral_start(c)) << base::utf32_to_utf8(std::u32string(1, c));
  }
  for (char32_t c : std::u32string_view(U"a.半分个")) EXPECT_FALSE(is_numeral_start(c));
}

TEST(HanNumeralRun, ComposesHanNumerals) {
  struct Case {
    const char* text;
    double value;
  };
  const std::vector<Case> cases = {
      {"三万五千", 35000},
      {"三百五十", 350},
      {"九十九", 99},
      {"十一", 11},
      {"二十", 20},
      {"一十", 10},
      {"两百", 200},
      {"两千零五", 2005},
      {"一千零二十", 1020},
      {"十万", 100000},
      {"一百万", 1000000},
      {"千万", 10000000},
      {"一亿五千万", 150000000},
      {"万", 10000},
      {"亿", 100000000},
      {"三万五", 30005},
      {"一万亿", 100010000},
      {"二〇二四", 2024},
      {"一二三", 123},
      {"5三", 3},
      {"1.5万", 15000},
      {"3十", 30},
      {"１２３", 123},
      {"１．５", 1.5},
      {"1,234", 1234},
      {"1，234", 1234},
      {"1, 234", 1},
      {"3.", 3},
      {"十万零十", 100010},
      {"一千零十", 1010},
  };
  for (const Case& c : cases) EXPECT_EQ(value_of(c.text), c.value) << c.text;
}

TEST(HanDecimal, ReadsThePointBetweenHanDigits) {
  struct Case {
    std::u32string_view text;
    std::optional<HanDecimal> decimal;
  };
  const std::vector<Case> cases = {
      {U"三点五", HanDecimal{3, 3.5, false}},
      {U"十点一四元", HanDecimal{4, 10.14, false}},
      {U"三点五亿元", HanDecimal{4, 350000000, true}},
      {U"一百點零五", HanDecimal{5, 100.05, false}},
      {U"三点半", std::nullopt},
      {U"三点二十分", std::nullopt},  // a time: 3:20
      {U"3点5", std::nullopt},
      {U"三点", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_han_decimal(c.text, read_numeral_run(c.text, 0)), c.decimal) << base::utf32_to_utf8(c.text);
  }
}

TEST(HanNumeralRun, ReportsItsDigitRuns) {
  const NumeralRun three = read_numeral_run(U"3万", 0);
  EXPECT_EQ(three, (NumeralRun{2, 30000, true, 0, {3}}));
  const NumeralRun code = read_numeral_run(U"1.2.3版", 0);
  EXPECT_EQ(code, (NumeralRun{5, 0, true, 2, {0}}));
  EXPECT_EQ(read_numeral_run(prepare_han_text("５０％"), 0).run_end, 2u);
  EXPECT_EQ(prepare_han_text("５０％")[2], U'%');
  EXPECT_EQ(read_numeral_run(U"百分之五", 1), (NumeralRun{1, 0, false, 0, {}}));  // no numeral at the start
  EXPECT_EQ(read_numeral_run(U"五", 7), (NumeralRun{7, 0, false, 0, {}}));
  EXPECT_EQ(read_numeral_run(U"1.5と2", 0), (NumeralRun{3, 1.5, true, 1, {1.5}}));
  EXPECT_EQ(read_numeral_run(std::u32string(400, U'9'), 0).run_value, std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace tavro::numguard
