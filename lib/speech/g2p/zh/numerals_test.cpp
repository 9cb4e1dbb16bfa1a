/*
 * Compares read_numbers and read_digits with exact numerals, mostly in a table grouped by rule.
 * Neighbouring rows differ in one condition, so a failing row points to the branch that changed.
 */
#include "speech/g2p/zh/numerals.h"

#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

// Several rows pin limits: 1999年 is read by digits but 99年 and 10000年 as quantities, and twelve
// digits make a quantity where thirteen do not. 10012 and 100001000 check 零 between groups, 1001
// and 1010 check it inside one.
TEST(ReadNumbers, ReplacesDigitsByNumerals) {
  const struct {
    const char* text;
    const char* read;
  } cases[] = {
      // 两 before a measure word of the list, for a lone 2 only.
      {"2个", "两个"},
      {"2点", "两点"},
      {"2万", "两万"},
      {"2.5个", "二点五个"},
      {"02个", "二个"},
      {"2月", "二月"},
      {"2", "二"},
      {"2%", "百分之二"},
      {"22个", "二十二个"},
      // Quantities.
      {"12", "十二"},
      {"20", "二十"},
      {"200", "二百"},
      {"2000", "两千"},
      {"20000", "两万"},
      {"200000000", "两亿"},
      {"20002", "两万零二"},
      {"12000", "一万两千"},
      {"22000", "两万两千"},
      {"10", "十"},
      {"15", "十五"},
      {"100000", "十万"},
      {"110000", "十一万"},
      {"110", "一百一十"},
      {"10012", "一万零一十二"},
      {"1001", "一千零一"},
      {"1010", "一千零一十"},
      {"1100", "一千一百"},
      {"10500", "一万零五百"},
      {"105000", "十万五千"},
      {"100000001", "一亿零一"},
      {"100001000", "一亿零一千"},
      {"1,000,000", "一百万"},
      {"999999999999", "九千九百九十九亿九千九百九十九万九千九百九十九"},
      {"0", "零"},
      {"000", "零"},
      {"0.5", "零点五"},
      {"3.14", "三点一四"},
      {"1.2.3", "一点二三"},
      // Years and long numbers digit by digit.
      {"1999年", "一九九九年"},
      {"2024年", "二零二四年"},
      {"99年", "九十九年"},
      {"10000年", "一万年"},
      {"1234567890123", "一二三四五六七八九零一二三"},
      {"123456789012", "一千二百三十四亿五千六百七十八万九千零一十二"},
      // Percentages, and what ends a number.
      {"50%", "百分之五十"},
      {"0.5%", "百分之零点五"},
      {"1,a", "一,a"},
      {"3.", "三."},
      {"A4纸", "A四纸"},
      {"第3章和第4章", "第三章和第四章"},
      {"没有数字", "没有数字"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_numbers(c.text), c.read) << c.text;
  }
}

// 3000 digits fit no integer type, so this passes only while the length check comes before any
// conversion to a value.
TEST(ReadNumbers, ReadsDigitRunsOfAnyLength) {
  const std::string digits(3000, '8');
  std::string eights;
  for (int i = 0; i < 3000; ++i) eights += "八";
  EXPECT_EQ(read_numbers(digits), eights);
}

TEST(ReadDigits, WritesEachDigit) {
  EXPECT_EQ(read_digits("2024"), "二零二四");
  EXPECT_EQ(read_digits("1.2"), "一二");
  EXPECT_EQ(read_digits(""), "");
  // Counts characters, not bytes, and so catches an accidental edit of the list.
  EXPECT_EQ(kLiangBefore.size(), 39u);
}

}  // namespace
}  // namespace tavro::speech
