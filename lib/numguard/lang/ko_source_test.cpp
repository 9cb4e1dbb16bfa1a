#include "numguard/lang/ko_source.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numguard/internal/test_support.h"

namespace tavro::numguard {
namespace {

using testing_support::item;
using enum NumberUnit;

using testing_support::ReadCase;

void ko_source_expect_readings(const std::vector<ReadCase>& cases) {
  testing_support::expect_readings(kKoreanSourceReader, cases);
}

TEST(KoreanSourceReader, DigitsAndThousands) {
  ko_source_expect_readings({
      {"", {}},
      {"숫자가 없다", {}},
      {"약 1,000명", {item("1,000", 1000)}},
      {"12,345,678원", {item("12,345,678", 12345678)}},
      {"1,2345", {item("1", 1), item("2345", 2345)}},
      {"3 명", {item("3", 3)}},
      {"가123", {item("123", 123)}},
      {"abc123", {}},
      {".5", {}},
      {"-5도", {item("5", 5)}},
  });
}

TEST(KoreanSourceReader, ScaleCharactersAndPercent) {
  ko_source_expect_readings({
      {"3만 5천 원", {item("3만 5천", 35000)}},
      {"3만5천", {item("3만5천", 35000)}},
      {"1.5만", {item("1.5만", 15000)}},
      {"3천만 원", {item("3천만", 30000000)}},
      {"5백", {item("5백", 500)}},
      {"3만 명", {item("3만", 30000)}},
      {"2억 3천만", {item("2억 3천만", 230000000)}},
      {"3만 5", {item("3만 5", 30005)}},
      {"3만 5,000원", {item("3만 5,000", 35000)}},  // the part after a unit takes thousands commas too
      {"1.5만 1,000명", {item("1.5만 1,000", 16000)}},
      {"50%", {item("50%", 50)}},
      {"50 %", {item("50", 50)}},
  });
}

TEST(KoreanSourceReader, ClockHoursAndHalves) {
  ko_source_expect_readings({
      {"3시", {item("3", 3, None, {15})}},
      {"12시", {item("12", 12, None, {0})}},
      {"13시", {item("13", 13)}},
      {"3 시에", {item("3", 3, None, {15})}},
      {"3시간", {item("3", 3)}},
      {"3시간 반", {item("3", 3.5, Hour, {210})}},
      {"3시간반", {item("3", 3.5, Hour, {210})}},
      {"2년 반", {item("2", 2.5, Year)}},
      {"10분 반", {item("10", 10.5, Minute, {630})}},
      {"3시 반", {item("3", 3, None, {15})}},  // a half without a time unit leaves the value as read
      {"50% 반", {item("50%", 50)}},
  });
}

TEST(KoreanSourceReader, CodesAndIdentifiers) {
  ko_source_expect_readings({
      {"V2", {}, {"V2"}},
      {"V1.2", {}, {"V1.2"}},
      {"v3 출시", {}, {"v3"}},
      {"1.2.3", {}, {"1.2.3"}},
      {"192.168.0.1", {}, {"192.168.0.1"}},
      {"버전 2.1", {}, {"2.1"}},
      {"Version 2.1", {}, {"2.1"}},
      {"2.1 version", {}, {"2.1"}},
      {"2.1 버전", {}, {"2.1"}},
      {"2.1", {item("2.1", 2.1)}},
      {"버전 2", {item("2", 2)}},
      {"rev2", {}},
      {"5G", {}},
      {"3D", {}},
      {"10km", {}},
      {"v2beta", {}},
      {"3.5GB 남음", {}},
  });
}

TEST(KoreanSourceReader, WordNumbersFollowDigitNumbers) {
  ko_source_expect_readings({
      {"두 명과 3명", {item("3", 3), item("두", 2)}},
      {"버전 일 점 이, V2", {}, {"V2", "1.2"}},
      {"삼만 오천 원과 1,000원", {item("1,000", 1000), item("삼만 오천", 35000)}},
  });
}

TEST(KoreanSourceReader, OverflowingDigitRunsAreNoNumbers) {
  const std::string huge(400, '9');
  ko_source_expect_readings({
      {huge, {}},
      {huge + "만", {}},
      {"3만 " + huge, {}},
  });
}

TEST(KoreanSourceReader, LongLinesStayLinear) {
  std::string text;
  std::vector<NumberItem> digits;
  std::vector<NumberItem> words;
  for (int i = 0; i < 3000; ++i) {  // 12,000 tokens
    text += std::to_string(i + 1) + "명과 두 명 ";
    digits.push_back(item(std::to_string(i + 1), i + 1));
    words.push_back(item("두", 2));
  }
  digits.insert(digits.end(), words.begin(), words.end());
  EXPECT_EQ(kKoreanSourceReader.read_numbers(text).numbers, digits);

  std::string sino_run;
  std::string joined;
  for (int i = 0; i < 4000; ++i) {
    sino_run += "삼삼";
    joined += "삼만 오천 원 ";
  }
  EXPECT_TRUE(kKoreanSourceReader.read_numbers(sino_run).numbers.empty());
  EXPECT_EQ(kKoreanSourceReader.read_numbers(joined).numbers, std::vector<NumberItem>(4000, item("삼만 오천", 35000)));
  std::string halves;
  for (int i = 0; i < 4000; ++i) halves += "두 시간 반 ";
  const NumberReading reading = kKoreanSourceReader.read_numbers(halves);
  ASSERT_EQ(reading.numbers.size(), 4000u);
  EXPECT_EQ(reading.numbers.back(), item("두", 2.5, Hour, {150}));
}

}  // namespace
}  // namespace tavro::numguard
