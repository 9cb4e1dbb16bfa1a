#include "asr/korean_numbers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::asr {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;

std::vector<WordStart> korean_numbers_words_of(std::initializer_list<std::string_view> texts) {
  std::vector<WordStart> words;
  float start = 0;
  for (auto text : texts) {
    words.push_back({std::string(text), start});
    start += 0.5f;
  }
  return words;
}

std::vector<std::string> korean_numbers_texts_of(const std::vector<WordStart>& words) {
  std::vector<std::string> texts;
  for (const auto& word : words) texts.push_back(word.text);
  return texts;
}

TEST(KoreanNumbersInWords, RewritesOnlyWhatIsClearlyANumber) {
  struct Case {
    std::vector<std::string_view> in;
    std::vector<std::string> out;
  };
  const Case cases[] = {
      // Single syllables and ordinary words that begin like numbers.
      {{"일"}, {"일"}},
      {{"이"}, {"이"}},
      {{"오"}, {"오"}},
      {{"십"}, {"십"}},
      {{"천"}, {"천"}},
      {{"만"}, {"만"}},
      {{"사이"}, {"사이"}},
      {{"오이"}, {"오이"}},
      {{"이번"}, {"이번"}},
      {{"일요일"}, {"일요일"}},
      {{"백화점"}, {"백화점"}},
      {{"오늘"}, {"오늘"}},
      // Numbers with a small unit: the rest must be empty, a counter or a particle.
      {{"이십"}, {"20"}},
      {{"십만원"}, {"10만원"}},
      {{"이천이십사년"}, {"2024년"}},
      {{"삼십분에"}, {"30분에"}},
      {{"이십에서"}, {"20에서"}},
      {{"이십칸"}, {"이십칸"}},
      {{"천만"}, {"1000만"}},
      {{"천만에요"}, {"천만에요"}},
      {{"백만"}, {"100만"}},
      {{"일억이천만"}, {"1억2000만"}},
      // Digits and myriads alone need a counter, in the word or as the next word.
      {{"삼만"}, {"삼만"}},
      {{"삼만", "명"}, {"3만", "명"}},
      {{"삼억", "오천만", "원"}, {"3억", "5000만", "원"}},
      {{"삼억", "하고"}, {"삼억", "하고"}},
      // Decimals.
      {{"구십구점구퍼센트"}, {"99.9퍼센트"}},
      {{"영점오배"}, {"0.5배"}},
      {{"영점", "오배"}, {"0.5배"}},
      {{"영점오"}, {"영점오"}},
      {{"영점오", "배"}, {"0.5", "배"}},
      {{"버전", "이점영"}, {"버전", "2.0"}},
      {{"Version", "이점영"}, {"Version", "2.0"}},
      {{"영점오이"}, {"영점오이"}},
      {{"버전", "영점오이"}, {"버전", "0.5이"}},
      {{"영점오이배"}, {"0.52배"}},
      // Marks around a number stay where they were.
      {{"(이십"}, {"(20"}},
      {{"이십명."}, {"20명."}},
      // Words without number syllables, one entry each.
      {{"hello", "42", "세계"}, {"hello", "42", "세계"}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    std::vector<WordStart> in;
    for (auto text : c.in) in.push_back({std::string(text), 0});
    EXPECT_EQ(korean_numbers_texts_of(korean_numbers_in_words(in)), c.out) << (c.in.empty() ? "" : c.in.front());
  }
}

TEST(KoreanNumbersInWords, AMergedDecimalKeepsTheStartOfItsFirstWord) {
  auto out = korean_numbers_in_words(korean_numbers_words_of({"약", "영점", "오배", "늘었다"}));
  EXPECT_THAT(out, ElementsAre(WordStart{"약", 0.0f}, WordStart{"0.5배", 0.5f}, WordStart{"늘었다", 1.5f}));
}

TEST(KoreanNumbersInWords, InvalidUtf8IsCopiedThrough) {
  const std::vector<WordStart> in = {{"\xff이십", 0}, {"이십\xfe", 1}};
  // The bad byte is no letter: it stays in front of the number as a mark, and behind it in the rest.
  EXPECT_THAT(korean_numbers_texts_of(korean_numbers_in_words(in)), ElementsAre("\xff"
                                                                                "20",
                                                                                "이십\xfe"));
}

TEST(KoreanNumberText, WritesMyriadWordsWithoutSeparators) {
  const std::pair<std::uint64_t, std::string_view> cases[] = {
      {0, "0"},
      {20, "20"},
      {3500, "3500"},
      {10000, "1만"},
      {100000, "10만"},
      {123456789, "1억2345만6789"},
      {100000000, "1억"},
      {350000000, "3억5000만"},
      {2'000'000'000'003, "2조3"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(korean_number_text(value), text) << value;
}

TEST(KoreanNumberRead, StopsWhereTheNumberStops) {
  struct Case {
    std::u32string_view chars;
    std::optional<KoreanNumber> read;
  };
  const Case cases[] = {
      {U"사이", KoreanNumber{4, 1, false}},      // two digits in a row
      {U"십백", KoreanNumber{10, 1, true}},      // units must fall
      {U"만만", KoreanNumber{10000, 1, false}},  // myriads must fall
      {U"십만", KoreanNumber{100000, 2, true}},  // a unit without a digit counts once
      {U"만", KoreanNumber{10000, 1, false}},
      {U"구천구백구십구조", KoreanNumber{9999'000'000'000'000, 8, true}},
      {U"이만삼천", KoreanNumber{23000, 4, true}},
      {U"영", std::nullopt},
      {U"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(korean_number_read(c.chars), c.read);
}

TEST(KoreanDecimalDigits, DropsAFinalParticle) {
  EXPECT_THAT(korean_decimal_digits(U"오이"), Optional(std::pair<std::string, std::size_t>{"5", 1}));
  EXPECT_THAT(korean_decimal_digits(U"오이배"), Optional(std::pair<std::string, std::size_t>{"52", 2}));
  EXPECT_THAT(korean_decimal_digits(U"이"), Optional(std::pair<std::string, std::size_t>{"2", 1}));
  EXPECT_THAT(korean_decimal_digits(U"공영칠"), Optional(std::pair<std::string, std::size_t>{"007", 3}));
  EXPECT_EQ(korean_decimal_digits(U"배"), std::nullopt);
}

TEST(KoreanNumberTailOk, AcceptsCountersParticlesAndNothing) {
  EXPECT_TRUE(korean_number_tail_ok(""));
  EXPECT_TRUE(korean_number_tail_ok("퍼센트로"));
  EXPECT_TRUE(korean_number_tail_ok("%"));
  EXPECT_TRUE(korean_number_tail_ok("에서"));
  EXPECT_FALSE(korean_number_tail_ok("칸"));
  EXPECT_FALSE(korean_number_tail_ok("kg"));
}

}  // namespace
}  // namespace tavro::asr
