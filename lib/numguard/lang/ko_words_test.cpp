#include "numguard/lang/ko_words.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text.h"
#include "numguard/internal/chars.h"

namespace tavro::numguard::korean {

void PrintTo(const HalfResult& h, std::ostream* os) { *os << "{code " << int{h.code} << ", " << h.value << "}"; }
void PrintTo(const TimeUnitWord& t, std::ostream* os) { *os << "{unit " << int(t.unit) << ", " << t.length << "}"; }

namespace {

using enum NumberUnit;

constexpr std::uint8_t code(NumberUnit u) { return static_cast<std::uint8_t>(u); }

TEST(KoreanTables, HaveTheirRowsInOrder) {
  EXPECT_EQ(native_singles().size(), 23u);
  EXPECT_EQ(native_singles()[13].word, U"열");
  EXPECT_EQ(native_singles()[14].word, U"스무");  // 스무 before 스물, unlike the tens
  EXPECT_EQ(native_tens()[1].word, U"스물");
  ASSERT_EQ(native_compounds().size(), 130u);
  EXPECT_EQ(native_compounds()[0].word, U"열한");
  EXPECT_EQ(native_compounds()[0].value, 11);
  EXPECT_EQ(native_compounds()[13 + 8].word, U"스물다섯");
  EXPECT_EQ(native_compounds()[13 + 8].value, 25);
  EXPECT_EQ(native_compounds()[129].word, U"아흔아홉");
  EXPECT_EQ(native_compounds()[129].value, 99);
  EXPECT_EQ(day_counts().back().value, 10);
  EXPECT_TRUE(has_final_consonant(U'칠'));
  EXPECT_FALSE(has_final_consonant(U'이'));
  EXPECT_FALSE(has_final_consonant(U'a'));
  EXPECT_TRUE(is_particle_syllable(U'에'));
  EXPECT_FALSE(is_particle_syllable(U'찬'));
}

// The compounds a text begins with, found through their ten and one, are those a try of every compound finds.
TEST(KoreanEachCompoundAt, FindsWhatTryingEveryCompoundFinds) {
  std::vector<std::u32string> texts = {U"",           U"열",   U"열하나",     U"열한 시",
                                       U"스물다섯째", U"스무", U"아흔아홉명", U"여든"};
  for (const WordValue& w : native_compounds()) texts.push_back(std::u32string(w.word) + U"에");
  for (const std::u32string& text : texts) {
    std::vector<int> tried;
    for (const WordValue& w : native_compounds()) {
      if (std::u32string_view(text).starts_with(w.word))
        tried.push_back(w.value * 1000 + static_cast<int>(w.word.size()));
    }
    std::vector<int> found;
    each_compound_at(text,
                     [&](const WordValue& w) { found.push_back(w.value * 1000 + static_cast<int>(w.word.size())); });
    EXPECT_EQ(found, tried) << base::utf32_to_utf8(text);
  }
}

TEST(KoreanSinoDigit, ReadsTheNineDigitsOnly) {
  const std::u32string_view digits = U"일이삼사오육칠팔구";
  for (std::size_t k = 0; k < digits.size(); ++k) {
    EXPECT_EQ(sino_digit(digits[k]), static_cast<int>(k) + 1);
    EXPECT_TRUE(is_sino_char(digits[k]));
  }
  for (char32_t c : std::u32string_view(U"영공십백천만억조한a1 ")) EXPECT_EQ(sino_digit(c), std::nullopt);
  for (char32_t c : std::u32string_view(U"십백천만억조")) EXPECT_TRUE(is_sino_char(c));
  EXPECT_FALSE(is_sino_char(U'영'));
}

TEST(KoreanWordAt, EndsAtAParticleOrANonSyllable) {
  const std::u32string_view text = U"세 시 반에";
  EXPECT_TRUE(word_at(text, 4, U"반"));  // 에 is a particle syllable
  EXPECT_FALSE(word_at(U"반찬", 0, U"반"));
  EXPECT_TRUE(word_at(U"반.", 0, U"반"));
  EXPECT_TRUE(word_at(U"반", 0, U"반"));
  EXPECT_FALSE(word_at(U"반", 1, U"반"));  // would run past the end
  EXPECT_FALSE(word_at(U"반", 7, U"반"));
  EXPECT_FALSE(word_at(U"빈", 0, U"반"));
}

TEST(KoreanTimeUnitAfter, RefusesFractionsAndLongerWords) {
  struct Case {
    std::u32string_view text;
    TimeUnitWord unit;
  };
  const std::vector<Case> cases = {
      {U"분의", {None, 0}}, {U"분간", {Minute, 1}}, {U"시간", {Hour, 2}},      {U"시", {None, 0}},
      {U"년간", {Year, 1}}, {U"초", {Second, 1}},   {U"세기의", {Century, 2}}, {U"분 뒤", {Minute, 1}},
      {U"분야", {None, 0}}, {U"년도", {Year, 1}},   {U"", {None, 0}},          {U"시간표", {None, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(time_unit_after(c.text), c.unit) << base::utf32_to_utf8(c.text);
}

TEST(KoreanHalfAfter, FindsAHalfAfterAUnit) {
  struct Case {
    std::u32string_view text;
    double value;
    std::size_t end;  // where the number ends
    bool day;
    HalfResult half;
  };
  const std::vector<Case> cases = {
      {U"2 시간 반", 2, 1, false, {code(Hour), 2.5}},
      {U"3시간반", 3, 1, false, {code(Hour), 3.5}},
      {U"2년 반", 2, 1, false, {code(Year), 2.5}},
      {U"두 시 반", 2, 1, false, {code(None), 2.5}},
      {U"1시반", 1, 1, false, {code(None), 1.5}},
      {U"2 반", 2, 1, false, {kNoHalf, 2}},  // 반 alone, nothing between
      {U"하루 반", 1, 2, true, {code(None), 1.5}},
      {U"하루반", 1, 2, true, {code(None), 1.5}},
      {U"하루 시간 반", 1, 2, true, {kNoHalf, 1}},  // after a day word only 반 itself counts
      {U"3시간 반찬", 3, 1, false, {kNoHalf, 3}},
      {U"3개월 반", 3, 1, false, {code(None), 3.5}},
      {U"3개월반", 3, 1, false, {code(None), 3.5}},
      {U"3시간이 반", 3, 1, false, {kNoHalf, 3}},  // a run of three syllables takes no space before 반
      {U"3", 3, 1, false, {kNoHalf, 3}},
      {U"3 x", 3, 1, false, {kNoHalf, 3}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(half_after(c.text, c.value, c.end, c.day), c.half) << base::utf32_to_utf8(c.text);
}

TEST(KoreanSinoValue, ReadsWellFormedNumeralsOnly) {
  struct Case {
    std::u32string_view text;
    std::optional<double> value;
  };
  const std::vector<Case> cases = {
      {U"삼만오천", 35000},  {U"만오천", 15000}, {U"이십오만", 250000}, {U"백이십", 120}, {U"십일", 11},
      {U"일십", 10},         {U"만", 10000},     {U"삼만", 30000},      {U"삼", 3},       {U"조억만", 1000100010000},
      {U"이이", {}},         {U"십백", {}},      {U"만억", {}},         {U"", {}},        {U"삼a", {}},
      {U"삼천만", 30000000},
  };
  for (const Case& c : cases) EXPECT_EQ(sino_value(c.text), c.value) << base::utf32_to_utf8(c.text);
}

TEST(KoreanDigitRunAt, StopsBeforeAPointWithoutADigit) {
  EXPECT_EQ(digit_run_at(U"12.5%", 0), (DigitRun{12.5, 4}));
  EXPECT_EQ(digit_run_at(U"3.", 0), (DigitRun{3, 1}));
  EXPECT_EQ(digit_run_at(U"a3", 1), (DigitRun{3, 2}));
  EXPECT_EQ(digit_run_at(U"1.2.3", 0), std::nullopt);
  EXPECT_EQ(digit_run_at(U"x", 0), std::nullopt);
  EXPECT_EQ(digit_run_at(U"3", 5), std::nullopt);
  EXPECT_EQ(digit_run_at(std::u32string(400, U'9'), 0), std::nullopt);  // overflows
}

TEST(KoreanClockAlternatives, GiveTheOtherHalfOfTheDay) {
  EXPECT_EQ(clock_alternatives(3, U"시"), std::vector<double>{15});
  EXPECT_EQ(clock_alternatives(12, U"시부터"), std::vector<double>{0});
  EXPECT_EQ(clock_alternatives(1, U"시에"), std::vector<double>{13});
  for (double v : {0.0, 13.0, 2.5}) EXPECT_TRUE(clock_alternatives(v, U"시").empty()) << v;
  EXPECT_TRUE(clock_alternatives(3, U"시간").empty());
  EXPECT_TRUE(clock_alternatives(3, U"명").empty());
}

TEST(KoreanUnitAlternatives, ConvertToTheNextSmallerUnit) {
  EXPECT_EQ(unit_alternatives(Hour, 3.5), std::vector<double>{210});
  EXPECT_EQ(unit_alternatives(Minute, 2), std::vector<double>{120});
  EXPECT_EQ(unit_alternatives(Decade, 2), std::vector<double>{20});
  EXPECT_EQ(unit_alternatives(Century, 2), std::vector<double>{200});
  EXPECT_TRUE(unit_alternatives(Year, 2).empty());
  EXPECT_TRUE(unit_alternatives(Second, 2).empty());
  EXPECT_TRUE(unit_alternatives(None, 2).empty());
}

}  // namespace
}  // namespace tavro::numguard::korean
