// The examples the headers show, so that the documentation stays true.
#include <gtest/gtest.h>

#include "numguard/internal/test_support.h"
#include "numguard/internal/text_forms.h"
#include "numguard/numguard.h"

namespace tavro::numguard {
namespace {

using testing_support::item;

TEST(HeaderExamples, Library) {
  EXPECT_EQ(numbers_check("The call is at 3 and costs 20 dollars.", "The call is at 3 p.m. and costs 20 euros.",
                          kEnglishSourceReader, kEnglishTargetReader),
            (NumberReport{{"3", FindingKind::AddedTimeOfDay}, {"20", FindingKind::AddedCurrency}}));
  EXPECT_EQ(numbers_shown("It is 2 million.", "It is 2 million, not 3.", kEnglishSourceReader, kEnglishTargetReader),
            std::vector<std::string>{"2 million"});
}

TEST(HeaderExamples, Passes) {
  EXPECT_EQ(added_mentions("It costs 5.", "It costs 5 euros at 3 pm."),
            (std::vector<AddedMention>{{AddedKind::TimeOfDay, "3 pm"}, {AddedKind::Money, "5 euros"}}));
  EXPECT_EQ(added_times_of_day("see you at 3", "see you at 3 p.m."), std::vector<std::string>{"3 p.m"});
  EXPECT_TRUE(added_times_of_day("see you at 15:00", "see you at 3 p.m.").empty());
  EXPECT_EQ(currency_mentions("It costs $ 1,200."), (std::vector<MoneyMention>{{Currency::Dollar, "$ 1,200"}}));
  EXPECT_TRUE(currency_backed(Currency::Yen, currencies_in("¥500")));
  EXPECT_EQ(added_mentions("see you at 3", "see you at 3 p.m."),
            (std::vector<AddedMention>{{AddedKind::TimeOfDay, "3 p.m"}}));
  EXPECT_TRUE(added_mentions("see you at 15:00", "see you at 3 p.m.").empty());
  EXPECT_EQ(added_mentions("It costs 5.", "It costs 5 euros."),
            (std::vector<AddedMention>{{AddedKind::Money, "5 euros"}}));
  EXPECT_TRUE(currency_backed(Currency::Cent, {Currency::Dollar}));
}

TEST(HeaderExamples, EnglishReaders) {
  const NumberReading reading = kEnglishSourceReader.read_numbers("Update to v2.1 within 3 hours, about 1,500 users.");
  EXPECT_EQ(reading.numbers, (std::vector<NumberItem>{item("3", 3, NumberUnit::Hour, {180}), item("1,500", 1500)}));
  EXPECT_EQ(reading.codes, std::vector<std::string>{"v2.1"});
  EXPECT_EQ(english_word_numbers("It took two and a half hours."),
            std::vector<NumberItem>{item("two", 2.5, NumberUnit::Hour, {150})});
  EXPECT_EQ(english_numbers("See you on May 5, twice a week."), (std::vector<double>{5, 5, 2}));
}

TEST(HeaderExamples, KoreanReaders) {
  using enum NumberUnit;
  EXPECT_EQ(korean::sino_value(U"삼만오천"), 35000);
  EXPECT_EQ(korean::half_after(U"2 시간 반", 2, 1, false), (korean::HalfResult{static_cast<std::uint8_t>(Hour), 2.5}));
  EXPECT_EQ(korean::clock_alternatives(3, U"시에"), std::vector<double>{15});

  NumberReading words;
  korean_word_numbers("삼만 오천 원이고 두 명이 왔다", words);
  EXPECT_EQ(words.numbers, (std::vector<NumberItem>{item("삼만 오천", 35000), item("두", 2)}));

  const NumberReading reading = kKoreanSourceReader.read_numbers("버전 2.1은 3시간 반 뒤, 약 1,000명에게 3만 5천 원씩");
  EXPECT_EQ(reading.numbers,
            (std::vector<NumberItem>{item("3", 3.5, Hour, {210}), item("1,000", 1000), item("3만 5천", 35000)}));
  EXPECT_EQ(reading.codes, std::vector<std::string>{"2.1"});

  EXPECT_EQ(kKoreanTargetReader.read_typed_values("2시간 30분"),
            (std::vector<TypedValue>{{2, Hour}, {2, Hour}, {30, Minute}, {30, Minute}, {2.5, Hour}}));
  EXPECT_EQ(kKoreanTargetReader.read_values("세 시 반"), (std::vector<double>{3.5, 30, 3}));
}

TEST(HeaderExamples, SpanishReaders) {
  EXPECT_EQ(spanish_tokens("Son 1.500 euros, ¿vale?"), (std::vector<std::string>{"son", "1.500", "euros", "vale"}));
  EXPECT_EQ(spanish_tokens("1 234 567"), (std::vector<std::string>{"1234", "567"}));
  EXPECT_EQ(spanish_number_word("veintiún"), 21);
  EXPECT_EQ(spanish_scale("millones"), 1e6);

  const NumberReading reading =
      kSpanishSourceReader.read_numbers("La versión 2.0 llega a 1.500 usuarios en dos mil quinientos días.");
  EXPECT_EQ(reading.numbers,
            (std::vector<NumberItem>{item("1.500", 1500, NumberUnit::None, {1.5}), item("dos mil quinientos", 2500)}));
  EXPECT_EQ(reading.codes, std::vector<std::string>{"2.0"});
  EXPECT_EQ(spanish_numbers("Llega el 5 de mayo a las tres y media."), (std::vector<double>{5, 5, 3, 3, 0.5, 3.5, 30}));
}

TEST(HeaderExamples, ChineseAndJapaneseReaders) {
  const std::u32string chars = prepare_han_text("１,２００円と三万五千元");
  EXPECT_EQ(chars, U"1200円と三万五千元");
  EXPECT_EQ(read_numeral_run(chars, 6).run_value, 35000);
  EXPECT_EQ(read_numeral_run(U"1.5万", 0).run_value, 15000);

  const NumberReading reading = kChineseSourceReader.read_numbers("我买了三个苹果，下午3点到，版本 2.0");
  EXPECT_EQ(reading.numbers, (std::vector<NumberItem>{item("三", 3), item("3", 3, NumberUnit::None, {15})}));
  EXPECT_EQ(reading.codes, std::vector<std::string>{"2.0"});

  EXPECT_EQ(han_values("三点半"), (std::vector<double>{3, 3.5, 30}));
  EXPECT_EQ(han_values("2024年"), (std::vector<double>{2024, 2024}));
  EXPECT_EQ(kChineseTargetReader.read_values("我们俩"), std::vector<double>{2});
}

}  // namespace
}  // namespace tavro::numguard
