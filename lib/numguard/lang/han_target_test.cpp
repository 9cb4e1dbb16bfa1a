#include "numguard/lang/han_target.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::numguard {
namespace {

struct HanTargetValuesCase {
  const char* text;
  std::vector<double> values;
};

void han_target_expect_values(const TargetNumberReader& reader, const std::vector<HanTargetValuesCase>& cases) {
  for (const HanTargetValuesCase& c : cases) EXPECT_EQ(reader.read_values(c.text), c.values) << c.text;
}

void expect_han_values(const std::vector<HanTargetValuesCase>& cases) {
  for (const HanTargetValuesCase& c : cases) {
    EXPECT_EQ(han_values(c.text), c.values) << c.text;
    EXPECT_EQ(kChineseTargetReader.read_values(c.text), c.values) << c.text;
    EXPECT_EQ(kJapaneseTargetReader.read_values(c.text), c.values) << c.text;
  }
}

TEST(HanTargetReader, EveryNumeralCounts) {
  expect_han_values({
      {"", {}},
      {"一起", {1}},
      {"第一次", {1}},
      {"2024年", {2024, 2024}},
      {"百分之五十", {100, 50}},  // 百 alone is read before 分 ends its run
      {"3万", {3, 30000}},
      {"1,000元", {1000, 1000}},
      {"1.2.3", {0, 0}},
      {"A4纸", {4, 4}},
  });
}

TEST(HanTargetReader, Halves) {
  expect_han_values({
      {"三点半", {3, 3.5, 30}},
      {"十点半", {10, 10.5, 30}},
      {"3時半", {3, 3, 3.5, 30}},
      {"两个半小时", {2, 2.5}},
      {"两个小时半", {2, 2.5}},
      {"三年半", {3, 3.5}},
      {"一个半月", {1, 1.5}},
      {"3か月半", {3, 3, 3.5}},
      {"三点", {3}},
      {"三点半天", {3, 3.5, 30}},
  });
}

TEST(HanTargetReader, DecimalsWithAPoint) {
  expect_han_values({
      {"投资三点五亿元", {3, 350000000, 500000000}},
      {"十点五元", {10, 10.5, 5}},
      {"百分之三点五", {100, 3, 3.5, 5}},
      {"三点二十分", {3, 20}},  // a time only
      {"三", {3}},
  });
}

TEST(HanTargetReader, CountWords) {
  han_target_expect_values(kJapaneseTargetReader, {
                                                      {"ひとつ", {1}},
                                                      {"ここのか", {9}},
                                                      {"みっかとふたつ", {2, 3}},  // table order, not text order
                                                      {"三日とひとり", {3, 1}},
                                                      {"我们俩", {}},
                                                  });
  han_target_expect_values(kChineseTargetReader, {
                                                     {"我们俩", {2}},
                                                     {"仨和俩", {2, 3}},
                                                     {"倆", {2}},
                                                     {"ひとつ", {}},
                                                 });
}

TEST(HanTargetReader, TypedValuesHaveNoUnit) {
  const std::vector<TypedValue> typed = kChineseTargetReader.read_typed_values("3小时");
  ASSERT_EQ(typed.size(), 2u);
  EXPECT_EQ(typed[0], (TypedValue{3, NumberUnit::None}));
}

TEST(HanTargetReader, OverflowingDigitRunsAreNoNumbers) {
  EXPECT_TRUE(han_values(std::string(400, '9')).empty());
  EXPECT_EQ(han_values(std::string(400, '9') + "万"), std::vector<double>{});
}

TEST(HanTargetReader, LongLinesStayLinear) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "三点半，两个半小时，";
  EXPECT_EQ(han_values(text).size(), 50000u);
}

}  // namespace
}  // namespace tavro::numguard
