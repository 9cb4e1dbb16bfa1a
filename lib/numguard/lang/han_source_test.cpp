#include "numguard/lang/han_source.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numguard/internal/test_support.h"

namespace tavro::numguard {
namespace {

using testing_support::item;
using enum NumberUnit;

using testing_support::expect_readings;
using testing_support::ReadCase;

// Both languages read numerals alike.
void expect_both(const std::vector<ReadCase>& cases) {
  expect_readings(kChineseSourceReader, cases);
  expect_readings(kJapaneseSourceReader, cases);
}

TEST(HanSourceReader, HanNumeralsNeedAUnitAndAValueOtherThanOne) {
  expect_both({
      {"我买了三个苹果", {item("三", 3)}},
      {"一个人", {}},
      {"一起", {}},
      {"统一", {}},
      {"第一次", {}},
      {"一百", {}},
      {"一百人", {item("一百", 100)}},
      {"二〇二四年", {item("二〇二四", 2024)}},
      {"", {}},
  });
}

TEST(HanSourceReader, Idioms) {
  expect_both({
      {"他十分高兴", {}},
      {"十分钟", {item("十", 10)}},
      {"十分間", {item("十", 10)}},
      {"10分", {item("10", 10)}},
      {"千万元", {}},
      {"一千万元", {item("一千万", 10000000)}},
      {"万一", {}},
      {"一番目", {}},
  });
}

TEST(HanSourceReader, PercentPrefix) {
  expect_both({
      {"百分之五十", {item("百分之五十", 50)}},
      {"百分之", {}},
      {"百分之x", {}},
  });
}

TEST(HanSourceReader, ClockHours) {
  expect_both({
      {"下午3点", {item("3", 3, None, {15})}},
      {"15時", {item("15", 15, None, {3})}},
      {"12時", {item("12", 12, None, {0})}},
      {"24点", {item("24", 24, None, {12})}},
      {"0時", {item("0", 0)}},
      {"25時", {item("25", 25)}},
      {"3.5点", {item("3.5", 3.5)}},
      {"3時間", {item("3", 3)}},
      {"三点半", {item("三", 3, None, {15})}},                   // the half hour is not read here
      {"三点五分", {item("三", 3, None, {15}), item("五", 5)}},  // 3:05
      {"三点五", {item("三", 3, None, {15})}},
  });
}

TEST(HanSourceReader, DecimalsWithAPoint) {
  expect_both({
      {"投资三点五亿元。", {item("三点五亿", 350000000)}},
      {"投资三点五亿", {item("三点五亿", 350000000)}},
      {"售价十点五元", {item("十点五", 10.5)}},
      {"增长百分之三点五", {item("百分之三点五", 3.5)}},
      {"一点五亿元", {item("一点五亿", 150000000)}},  // no idiom: a decimal
      {"三点五分钟", {item("三点五", 3.5)}},
  });
}

TEST(HanSourceReader, CodesAndAsciiTokens) {
  expect_both({
      {"v1.2", {}, {"v1.2"}},
      {"新 v1.2", {}, {"v1.2"}},
      {"V2", {}, {"v2"}},
      {"rev2", {}},
      {"1.2.3", {}, {"1.2.3"}},
      {"3.0版", {}, {"3.0"}},
      {"3版", {item("3", 3)}},
      {"版本 2.0", {}, {"2.0"}},
      {"Version 3", {item("3", 3)}},
      {"バージョン2.1", {}, {"2.1"}},
      {"server 2.0", {}, {"2.0"}},  // the window ends in ver
      {"over 3.5", {}, {"3.5"}},
      {"server 2019", {item("2019", 2019)}},
      {"3.14", {item("3.14", 3.14)}},
      {"A4", {}},
      {"iPhone15", {}},
      {"COVID-19", {item("19", 19)}},
      {".5", {}},
      {"1,000元", {item("1000", 1000)}},
      {"１２３", {item("123", 123)}},
      {"５０％", {item("50", 50)}},
  });
}

TEST(HanSourceReader, CountWords) {
  expect_readings(kJapaneseSourceReader, {
                                             {"ふたつ目", {item("ふたつ", 2)}},
                                             {"三人とふたりで", {item("三", 3), item("ふたり", 2)}},
                                             {"ひとつ", {}},
                                             {"我们俩", {}},
                                             {"みっかとふつかとみっか", {item("ふつか", 2), item("みっか", 3)}},
                                         });
  expect_readings(kChineseSourceReader, {
                                            {"我们俩", {item("俩", 2)}},
                                            {"仨和俩", {item("俩", 2), item("仨", 3)}},
                                            {"三个人俩", {item("三", 3), item("俩", 2)}},
                                            {"ふたつ", {}},
                                        });
}

TEST(HanSourceReader, OverflowingDigitRunsAreNoNumbers) { expect_both({{std::string(400, '9') + "人", {}}}); }

TEST(HanSourceReader, LongLinesStayLinear) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "我买了三个苹果，下午3点到，一起。";
  const NumberReading reading = kChineseSourceReader.read_numbers(text);
  ASSERT_EQ(reading.numbers.size(), 20000u);
  EXPECT_EQ(reading.numbers.back(), item("3", 3, None, {15}));
  std::string numerals;
  for (int i = 0; i < 20000; ++i) numerals += "一二";
  EXPECT_TRUE(kJapaneseSourceReader.read_numbers(numerals).numbers.empty());
}

}  // namespace
}  // namespace tavro::numguard
