#include "numguard/lang/ko_word_numbers.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text.h"
#include "numguard/internal/chars.h"
#include "numguard/internal/test_support.h"
#include "numguard/lang/ko_words.h"

namespace tavro::numguard {
namespace korean {

void PrintTo(const DigitWordToken& t, std::ostream* os) {
  *os << "{\"" << t.digits << "\", " << (t.second ? "\"" + *t.second + "\"" : "none") << ", rest " << t.rest.size()
      << "}";
}

}  // namespace korean

namespace {

using testing_support::item;
using enum NumberUnit;

struct KoWordNumbersWordCase {
  std::string text;
  std::vector<NumberItem> numbers;
  std::vector<std::string> codes = {};
};

void expect_word_numbers(const std::vector<KoWordNumbersWordCase>& cases) {
  for (const KoWordNumbersWordCase& c : cases) {
    NumberReading reading;
    korean_word_numbers(c.text, reading);
    EXPECT_EQ(reading.numbers, c.numbers) << c.text;
    EXPECT_EQ(reading.codes, c.codes) << c.text;
  }
}

TEST(KoreanDigitWordToken, ReadsDigitByDigit) {
  using korean::digit_word_token;
  using korean::DigitWordToken;
  EXPECT_EQ(digit_word_token(U"공삼일"), (DigitWordToken{"031", std::nullopt, U""}));
  EXPECT_EQ(digit_word_token(U"칠이"), (DigitWordToken{"7", "72", U""}));  // 이 after 칠 may be a particle
  EXPECT_EQ(digit_word_token(U"칠이배"), (DigitWordToken{"7", "72", U"배"}));
  EXPECT_EQ(digit_word_token(U"오이"), (DigitWordToken{"52", std::nullopt, U""}));  // 오 has no final consonant
  EXPECT_EQ(digit_word_token(U"이"), (DigitWordToken{"2", std::nullopt, U""}));
  EXPECT_EQ(digit_word_token(U"오퍼센트"), (DigitWordToken{"5", std::nullopt, U"퍼센트"}));
  EXPECT_EQ(digit_word_token(U"영프로"), (DigitWordToken{"0", std::nullopt, U"프로"}));
  EXPECT_EQ(digit_word_token(U"사%"), (DigitWordToken{"4", std::nullopt, U"%"}));
  EXPECT_EQ(digit_word_token(U"삼은"), (DigitWordToken{"3", std::nullopt, U"은"}));
  EXPECT_EQ(digit_word_token(U"오원"), std::nullopt);
  EXPECT_EQ(digit_word_token(U"원"), std::nullopt);
  EXPECT_EQ(digit_word_token(U""), std::nullopt);
}

TEST(KoreanCounterToken, AllowsAShortParticleTail) {
  for (std::u32string_view pass : {U"명", U"명이", U"개를", U"번째", U"명씩이나요", U"시간이"}) {
    EXPECT_TRUE(korean::counter_token(pass, korean::long_counters())) << base::utf32_to_utf8(pass);
  }
  for (std::u32string_view fail : {U"명이었습니다", U"명a", U"사과", U""}) {
    EXPECT_FALSE(korean::counter_token(fail, korean::long_counters())) << base::utf32_to_utf8(fail);
  }
  EXPECT_FALSE(korean::counter_token(U"원짜리", korean::money_words()));
  EXPECT_TRUE(korean::counter_token(U"달러를", korean::money_words()));
  EXPECT_FALSE(korean::counter_token(U"사람", korean::short_counters()));
}

TEST(KoreanSinoToken, NeedsASmallUnitAndTen) {
  EXPECT_EQ(korean::sino_token(U"삼백"), item("삼백", 300));
  EXPECT_EQ(korean::sino_token(U"이십오개"), item("이십오", 25));
  EXPECT_EQ(korean::sino_token(U"일십"), item("일십", 10));
  EXPECT_EQ(korean::sino_token(U"삼백만"), item("삼백만", 3000000));
  for (std::u32string_view none : {U"십", U"삼만", U"천만에요", U"이이십", U"사과", U""}) {
    EXPECT_EQ(korean::sino_token(none), std::nullopt) << base::utf32_to_utf8(none);
  }
}

TEST(KoreanSinoToken, EndsBeforeADayCounterOrParticleItCannotTake) {
  struct Case {
    std::u32string_view text;
    std::optional<NumberItem> item;
  };
  const Case cases[] = {
      {U"이십팔일", item("이십팔", 28)},    // the 28th
      {U"이십팔일에", item("이십팔", 28)},  // on the 28th
      {U"십오일까지", item("십오", 15)},    // until the 15th
      {U"삼십일일", item("삼십일", 31)},    // the 31st
      {U"이십팔일간", item("이십팔", 28)},  // for 28 days
      {U"삼십육이", item("삼십육", 36)},    // 이 after 육: a particle
      {U"이십일", item("이십일", 21)},      // well-formed: the 일 stays a digit
      {U"이십이", item("이십이", 22)},      // likewise the 이
      {U"이십오이", std::nullopt},          // 오 has no final consonant: 이 is no particle here
      {U"팔일", std::nullopt},              // 8th: one character with no unit is left
      {U"십일일", item("십일", 11)},        // the 11th
      {U"이십팔삼", std::nullopt},          // only 일 and 이 are cut off
  };
  for (const Case& c : cases) {
    EXPECT_EQ(korean::sino_token(c.text), c.item) << base::utf32_to_utf8(c.text);
  }
}

TEST(KoreanDecimalFromParts, JoinsTheWholeAndTheDigits) {
  EXPECT_EQ(korean::decimal_from_parts(3, "14"), 3.14);
  EXPECT_EQ(korean::decimal_from_parts(0, "031"), 0.031);
  EXPECT_EQ(korean::decimal_from_parts(10000, "5"), 10000.5);
  EXPECT_EQ(korean::decimal_from_parts(1, "x"), std::nullopt);
}

TEST(KoreanWordNumbers, NativeNumbersBeforeCounters) {
  expect_word_numbers({
      {"두 명", {item("두", 2)}},
      {"두", {}},
      {"한 명", {}},
      {"하나", {}},
      {"셋 명", {}},
      {"다섯개를", {item("다섯개를", 5)}},
      {"스물다섯 살", {item("스물다섯", 25)}},
      {"열한 시", {item("열한", 11, None, {23})}},
      {"열두시", {item("열두시", 12, None, {0})}},
      {"세 시에 만나요", {item("세", 3, None, {15})}},
      {"다섯, 명", {}},  // the comma ends the token unclean: no next word
      {"세기", {}},
  });
}

TEST(KoreanWordNumbers, Halves) {
  expect_word_numbers({
      {"두 시간 반", {item("두", 2.5, Hour, {150})}},
      {"두시간 반", {item("두시간", 2.5, Hour, {150})}},
      {"세 시 반", {item("세", 3, None, {15})}},  // a half without a time unit leaves the value
      {"열 번 반", {item("열", 10)}},
  });
}

TEST(KoreanWordNumbers, SinoNumerals) {
  expect_word_numbers({
      {"삼백", {item("삼백", 300)}},
      {"이십", {item("이십", 20)}},
      {"십", {}},
      {"삼만 명", {}},
      {"천만에요", {}},
      {"삼백만", {item("삼백만", 3000000)}},
      {"오만 원", {item("오만", 50000)}},
      {"오만 달러를", {item("오만", 50000)}},
      {"삼만 오천 원", {item("삼만 오천", 35000)}},
      {"삼만 오천원을", {item("삼만 오천", 35000)}},
      {"삼억 오천만 이천 원", {item("삼억 오천만 이천", 350002000)}},
      {"삼만 삼만", {}},
      {"삼만, 오천 원", {item("오천", 5000)}},  // the comma stops the join
      {"이십팔일에 만나요", {item("이십팔", 28)}},
      {"십이월 이십오일", {item("십이", 12), item("이십오", 25)}},
  });
}

TEST(KoreanWordNumbers, DayCounts) {
  expect_word_numbers({
      {"이틀간", {item("이틀간", 2)}},
      {"하루", {}},
      {"열흘", {item("열흘", 10)}},
      {"사흘 동안", {item("사흘", 3)}},
  });
}

TEST(KoreanWordNumbers, SpokenDecimalsAndCodes) {
  expect_word_numbers({
      {"삼 점 일사 퍼센트", {item("삼 점 일사", 3.14)}},
      {"삼 점 일사", {}},
      {"영 점 오퍼센트", {item("영 점 오", 0.5)}},
      {"영 점 오%", {}},  // the percent sign is trimmed off with the token's punctuation
      {"공 점 칠이배", {item("공 점 칠이", 0.7, None, {0.72})}},
      {"이십 점 오 프로", {item("이십 점 오", 20.5)}},
      {"버전 일 점 이", {}, {"1.2"}},
      {"일 점 이 점 삼 버전", {}, {"1.2.3"}},
      {"Version 삼 점 공", {}, {"3.0"}},
      {"일 점 이 점 삼", {}},
      {"삼 점", {}},
      {"삼 점 사과", {}},
  });
}

}  // namespace
}  // namespace tavro::numguard
