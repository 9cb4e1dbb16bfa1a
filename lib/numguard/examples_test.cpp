// The examples the headers show, so that the documentation stays true.
#include <gtest/gtest.h>

#include "numguard/internal/test_support.h"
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
}

TEST(HeaderExamples, EnglishReaders) {
  const NumberReading reading = kEnglishSourceReader.read_numbers("Update to v2.1 within 3 hours, about 1,500 users.");
  EXPECT_EQ(reading.numbers, (std::vector<NumberItem>{item("3", 3, NumberUnit::Hour, {180}), item("1,500", 1500)}));
  EXPECT_EQ(reading.codes, std::vector<std::string>{"v2.1"});
  EXPECT_EQ(english_word_numbers("It took two and a half hours."),
            std::vector<NumberItem>{item("two", 2.5, NumberUnit::Hour, {150})});
  EXPECT_EQ(english_numbers("See you on May 5, twice a week."), (std::vector<double>{5, 5, 2}));
}

}  // namespace
}  // namespace tavro::numguard
