#include "numguard/lang/ko_target.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::numguard {

inline void PrintTo(const TypedValue& t, std::ostream* os) { *os << "{" << t.value << ", unit " << int(t.unit) << "}"; }

namespace {

using enum NumberUnit;

struct TypedCase {
  const char* text;
  std::vector<TypedValue> typed;
};

void expect_typed(const std::vector<TypedCase>& cases) {
  for (const TypedCase& c : cases) EXPECT_EQ(kKoreanTargetReader.read_typed_values(c.text), c.typed) << c.text;
}

TEST(KoreanTargetReader, DigitGroupsGiveTheirPartsAndTotal) {
  expect_typed({
      {"", {}},
      {"35", {{35, None}, {35, None}}},
      {"1,000원", {{1000, None}, {1000, None}}},
      {"12,345,678", {{12345678, None}, {12345678, None}}},
      {"1.5만, 3시", {{1.5, None}, {15000, None}, {3, None}, {3, None}}},  // the comma ends the first number
      {"3만,5천", {{3, None}, {30000, None}, {5, None}, {5000, None}}},
      {"3만 5천 원", {{3, None}, {5, None}, {35000, None}}},
      {"1.5만", {{1.5, None}, {15000, None}}},
      {"3천만", {{3, None}, {30000000, None}, {10000000, None}}},  // and 천만 as a Sino run
      {"3만 5", {{3, None}, {5, None}, {30005, None}}},
      {"1.2.3", {{0, None}, {0, None}}},       // the run does not parse
      {"abc123", {{123, None}, {123, None}}},  // digits count wherever they stand
  });
}

TEST(KoreanTargetReader, UnitsAfterDigitGroups) {
  expect_typed({
      {"10여 명", {{10, None}, {10, None}}},
      {"10여 년", {{10, Year}, {10, Year}}},
      {"3분의 1", {{3, None}, {3, None}, {1, None}, {1, None}}},  // a fraction, not minutes
      {"5년간", {{5, Year}, {5, Year}}},
      {"3 시간", {{3, Hour}, {3, Hour}}},
  });
}

TEST(KoreanTargetReader, HalvesAndDurations) {
  expect_typed({
      {"2시간 30분", {{2, Hour}, {2, Hour}, {30, Minute}, {30, Minute}, {2.5, Hour}}},
      {"5분 30초", {{5, Minute}, {5, Minute}, {30, Second}, {30, Second}, {5.5, Minute}}},
      {"1년 6개월", {{1, Year}, {1, Year}, {6, None}, {6, None}, {1.5, Year}}},
      {"3시간 반", {{3, Hour}, {3, Hour}, {3.5, Hour}}},
      {"세 시 반", {{3.5, None}, {30, None}, {3, None}}},  // half past three is also 30 minutes
      {"2시 반에", {{2, None}, {2, None}, {2.5, None}, {30, None}}},
      {"하루 반", {{1.5, None}, {1, None}}},
      {"2시간 30초", {{2, Hour}, {2, Hour}, {30, Second}, {30, Second}}},  // units that do not fold
  });
}

TEST(KoreanTargetReader, SinoNumeralsAnywhere) {
  expect_typed({
      {"이십", {{20, None}}},
      {"삼만", {{30000, None}}},
      {"구십 명", {{90, None}}},
      {"일이", {}},                  // worth 2: dropped
      {"회사", {}},                  // one Sino character inside a word is no run of two
      {"이십팔일에", {{28, None}}},  // a day: the 일 after a digit is the day counter
      {"십팔일, 이십오일", {{18, None}, {25, None}}},
      {"이십일", {{21, None}, {20, None}}},  // 21, or the 20th
      {"만 원입니다.", {{10000, None}}},     // a scale syllable alone before a counter
      {"천 명이 왔다", {{1000, None}}},
      {"백 개, 십 분", {{100, None}, {10, None}}},
      {"나만 원해", {}},  // the particle 만
  });
}

TEST(KoreanTargetReader, SinoNumeralsJoinAcrossSpacesAfterALargeUnit) {
  // The source reader reads 삼만 오천 as one number: so must the target, or a line would miss its own.
  expect_typed({
      {"삼만 오천 원", {{30000, None}, {5000, None}, {35000, None}}},
      {"삼만 천", {{30000, None}, {31000, None}}},
      {"삼억 오천만 이천", {{300000000, None}, {50000000, None}, {350000000, None}, {2000, None}, {350002000, None}}},
      {"삼천 오백", {{3000, None}, {500, None}}},     // no large unit: two numbers
      {"만 오천 원", {{5000, None}, {15000, None}}},  // the first piece has two characters, or is 만 alone
      {"나만 오천", {{5000, None}}},
      {"삼만 사과 오천", {{30000, None}, {5000, None}}},
  });
}

TEST(KoreanTargetReader, NativeWords) {
  expect_typed({
      {"한 명", {{1, None}}},
      {"두 개", {{2, None}}},
      {"한국", {{1, None}}},
      {"스물다섯 살", {{20, None}, {25, None}}},
      {"두3", {{3, None}, {3, None}}},  // the digit counts, the word before it does not
      {"한.", {{1, None}}},
      {"서너 명", {{3, None}, {4, None}}},
      {"이틀", {{2, None}}},
      {"열흘", {{10, None}, {10, None}}},
      {"두사람이었습니다", {}},  // more than three syllables after the word
  });
}

TEST(KoreanTargetReader, ReadValuesDropsTheUnits) {
  EXPECT_EQ(kKoreanTargetReader.read_values("2시간 30분"), (std::vector<double>{2, 2, 30, 30, 2.5}));
  EXPECT_EQ(kKoreanTargetReader.read_values("세 시 반"), (std::vector<double>{3.5, 30, 3}));
  EXPECT_TRUE(kKoreanTargetReader.read_values("").empty());
}

TEST(KoreanTargetReader, OverflowingDigitRunsAreNoNumbers) {
  EXPECT_TRUE(kKoreanTargetReader.read_values(std::string(400, '9')).empty());
  EXPECT_EQ(kKoreanTargetReader.read_values(std::string(400, '9') + " 3"), (std::vector<double>{3, 3}));
}

TEST(KoreanTargetReader, LongLinesStayLinear) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "2시간 30분 스물다섯 살, ";  // 12,000 tokens
  const std::vector<TypedValue> typed = kKoreanTargetReader.read_typed_values(text);
  // Per phrase five digit and duration values and 20 for 스물; then 25 once for the compound.
  ASSERT_EQ(typed.size(), 3000u * 6 + 1);
  EXPECT_EQ(typed.back(), (TypedValue{25, None}));
  std::string sino(10000, ' ');
  for (int i = 0; i < 10000; ++i) sino += "이십";
  EXPECT_EQ(kKoreanTargetReader.read_values(sino).size(), 1u);
}

}  // namespace
}  // namespace tavro::numguard
