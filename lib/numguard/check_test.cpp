#include "numguard/check.h"

#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numguard/internal/test_support.h"
#include "numguard/internal/text_forms.h"
#include "numguard/lang/en_source.h"
#include "numguard/lang/en_target.h"

namespace tavro::numguard {
namespace {

using testing_support::item;
using enum FindingKind;
using enum NumberUnit;

// Readers that return what a test scripts, so that the check's rules show without any language's reading.
class CheckScriptedSource final : public SourceNumberReader {
 public:
  explicit CheckScriptedSource(NumberReading reading) : reading_(std::move(reading)) {}
  NumberReading read_numbers(std::string_view) const override { return reading_; }

 private:
  NumberReading reading_;
};

class CheckScriptedTarget final : public TargetNumberReader {
 public:
  explicit CheckScriptedTarget(std::vector<TypedValue> typed, std::map<std::string, std::vector<double>> mentions = {})
      : typed_(std::move(typed)), mentions_(std::move(mentions)) {}
  std::vector<double> read_values(std::string_view text) const override {
    const auto it = mentions_.find(std::string(text));
    return it == mentions_.end() ? std::vector<double>{} : it->second;
  }
  std::vector<TypedValue> read_typed_values(std::string_view) const override { return typed_; }

 private:
  std::vector<TypedValue> typed_;
  std::map<std::string, std::vector<double>> mentions_;
};

NumberReport check_scripted(std::vector<NumberItem> numbers, std::vector<TypedValue> typed,
                            std::string_view translation = "") {
  return numbers_check("source", translation, CheckScriptedSource({std::move(numbers), {}}),
                       CheckScriptedTarget(std::move(typed)));
}

TEST(NumbersCheckUnits, AUnitMustAgreeWhenBothSidesHaveOne) {
  struct Case {
    const char* what;
    NumberItem item;
    std::vector<TypedValue> typed;
    bool missing;
  };
  const std::vector<Case> cases = {
      {"minutes as seconds", item("five minutes", 5, Minute, {300}), {{300, Second}}, false},
      {"minutes as hours", item("five minutes", 5, Minute, {300}), {{300, Hour}}, true},
      {"minutes as bare 300", item("five minutes", 5, Minute, {300}), {{300, None}}, false},
      {"hours without a unit", item("2 hours", 2, Hour, {120}), {{2, None}}, false},
      {"hours as hours", item("2 hours", 2, Hour, {120}), {{2, Hour}}, false},
      {"hours as minutes", item("2 hours", 2, Hour, {120}), {{2, Minute}}, true},
      {"hours as 120 minutes", item("2 hours", 2, Hour, {120}), {{120, Minute}}, false},
      {"hours as 120 seconds", item("2 hours", 2, Hour, {120}), {{120, Second}}, true},
      {"no unit takes any unit", item("7", 7), {{7, Year}}, false},
      {"an unknown unit reads as none", item("7", 7, NumberUnit{200}), {{7, Hour}}, false},
      {"decades as years", item("two decades", 2, Decade, {20}), {{20, Year}}, false},
      {"centuries as decades", item("a century", 1, Century, {100}), {{100, Decade}}, true},
      {"second alternatives take any unit", NumberItem{"x", {9}, 1, Second}, {{9, Hour}}, false},
  };
  for (const Case& c : cases) {
    const NumberReport report = check_scripted({c.item}, c.typed);
    if (c.missing) {
      EXPECT_EQ(report, (NumberReport{{c.item.text, MissingNumber}})) << c.what;
    } else {
      EXPECT_TRUE(report.empty()) << c.what;
    }
  }
}

TEST(NumbersCheckTolerance, IsRelativeToTheSourceValue) {
  struct Case {
    double source;
    double translation;
    bool equal;
  };
  const std::vector<Case> cases = {
      {1000000, 1000000.0005, true},                            // tolerance 0.001
      {1000000, 1000000.0011, false}, {0.5, 0.5000001, false},  // tolerance 1e-9 below 1
      {0.5, 0.5 + 5e-10, true},       {3, 3, true},
  };
  for (const Case& c : cases) {
    const NumberReport report = check_scripted({item("n", c.source)}, {{c.translation, None}});
    EXPECT_EQ(report.empty(), c.equal) << c.source << " vs " << c.translation;
    EXPECT_EQ(values_equal(c.source, c.translation), c.equal);
  }
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(values_equal(inf, inf));  // what overflowed is no number
}

TEST(NumbersCheckCodes, MatchOnNumberBoundaries) {
  struct Case {
    const char* code;
    const char* translation;
    bool missing;
  };
  const std::vector<Case> cases = {
      {"v3", "update 3 is out", false},
      {"v3", "update 13 is out", true},  // the 3 of 13 is another number
      {"v3", "version 3.5", true},
      {"v3", "(3)", false},
      {"V", "nothing", false},  // a code of v's only is never reported
      {"vvV", "", false},
      {"A4", "a4 paper", true},  // exact and case-sensitive
      {"A4", "A4 paper", false},
      {"1.2", "build 11.25", true},
      {"1.2", "build 1.25", true},
      {"1.2", "build 1.2.3", true},
      {"1.2", "build 1.2.", false},  // a full stop ends the sentence, not the number
      {"1.2", "builds 1.2, 1.3", false},
      {"1.2", "builds 5,1.2", false},
      {"234", "1,234 users", true},  // a thousands group
      {"1", "1,234 users", true},
      {"2.0", "2.0버전", false},
      {"2.0", "버전2.0", false},
      {"1.2", "11.25 then 1.2", false},  // a later occurrence counts
  };
  for (const Case& c : cases) {
    const NumberReport report =
        numbers_check("source", c.translation, CheckScriptedSource({{}, {c.code}}), CheckScriptedTarget({}));
    if (c.missing) {
      EXPECT_EQ(report, (NumberReport{{c.code, MissingCode}})) << c.code << " in " << c.translation;
    } else {
      EXPECT_TRUE(report.empty()) << c.code << " in " << c.translation;
    }
    // A source with many codes is looked up through an index: the same answers.
    std::vector<std::string> many(12, c.code);
    for (const char* other : {"x", "y", "z", "w"}) many.push_back(other);
    NumberReport expected;
    for (int k = 0; k < 12 && c.missing; ++k) expected.push_back({c.code, MissingCode});
    for (const char* other : {"x", "y", "z", "w"}) expected.push_back({other, MissingCode});
    EXPECT_EQ(numbers_check("source", c.translation, CheckScriptedSource({{}, many}), CheckScriptedTarget({})),
              expected)
        << c.code << " in " << c.translation << " (indexed)";
  }
}

TEST(NumbersCheckNumbers, RepeatsAreNotMerged) {
  const NumberReport report = check_scripted({item("3", 3), item("3", 3)}, {});
  EXPECT_EQ(report, (NumberReport{{"3", MissingNumber}, {"3", MissingNumber}}));
}

TEST(NumbersCheckNumbers, TheMinutesOfAFullHourNeedNotReappear) {
  struct Case {
    const char* source;
    std::vector<TypedValue> typed;
    const char* translation;
    bool missing;
  };
  const std::vector<Case> cases = {
      {"at 08:00", {{8, None}}, "会議は8時です。", false},
      {"at 08:00", {{8, None}}, "a las 8", false},
      {"会议8：00开始", {{8, None}}, "at 8", false},
      {"a las 13.00 h", {{13, None}}, "at 13", false},
      {"at 08:00", {{8, None}, {30, None}}, "at 8:30", true},  // a time of its own: the minutes changed
      {"at 08:00", {{8, None}, {0, None}}, "at 8:00", false},
      {"agent 00", {}, "agent", true},  // no clock time
      {"at 08:000", {}, "at 8", true},
  };
  for (const Case& c : cases) {
    const NumberReport report = numbers_check(c.source, c.translation, CheckScriptedSource({{item("00", 0)}, {}}),
                                              CheckScriptedTarget(c.typed));
    const NumberReport expected = c.missing ? NumberReport{{"00", MissingNumber}} : NumberReport{};
    EXPECT_EQ(report, expected) << c.source << " / " << c.translation;
  }
}

TEST(NumbersCheckAdded, AFindingTextAlreadyReportedIsDropped) {
  // Both 3s are lost; the added money reads as 3 too, so its finding would repeat the text "3".
  const NumberReport report = numbers_check("source", "$3", CheckScriptedSource({{item("3", 3), item("3", 3)}, {}}),
                                            CheckScriptedTarget({}, {{"$3", {3}}}));
  EXPECT_EQ(report, (NumberReport{{"3", MissingNumber}, {"3", MissingNumber}}));
}

TEST(NumbersCheckAdded, ATimeMatchesTheSameHourOnTheOtherClock) {
  const CheckScriptedSource source({{item("3", 3)}, {}});
  // 15 is 3 on a 12-hour clock; the source writes the 3 with minutes (its 3 inside 13 does not count).
  EXPECT_EQ(
      numbers_check("Call 13 or 3:30", "at 3:30 pm", source, CheckScriptedTarget({{3, None}}, {{"3:30 pm", {15}}})),
      (NumberReport{{"3:30", AddedTimeOfDay}}));
  EXPECT_EQ(numbers_check("Call at 3", "at 3 pm", source, CheckScriptedTarget({{3, None}}, {{"3 pm", {15}}})),
            (NumberReport{{"3", AddedTimeOfDay}}));
  // No source number matches: the mention as the translation writes it.
  EXPECT_EQ(numbers_check("Call at 3", "at 3 pm", source, CheckScriptedTarget({{3, None}}, {{"3 pm", {8}}})),
            (NumberReport{{"3 pm", AddedTimeOfDay}}));
}

TEST(NumbersCheckAdded, AnHourOfTheTwentyFourHourClockInTheSourceBacksTheAfternoon) {
  const CheckScriptedTarget target({{16, None}, {50, None}}, {{"16:50", {16, 50}}});
  EXPECT_EQ(numbers_check("a las dieciséis cincuenta", "at 16:50",
                          CheckScriptedSource({{item("dieciséis", 16), item("cincuenta", 50)}, {}}), target),
            NumberReport{});
  // The same hour on the 12-hour clock is there too: the afternoon may be the translation's.
  EXPECT_EQ(numbers_check("a las cuatro, dieciséis personas", "at 16:50",
                          CheckScriptedSource({{item("cuatro", 4), item("dieciséis", 16)}, {}}), target),
            (NumberReport{{"cuatro", MissingNumber}, {"dieciséis", AddedTimeOfDay}}));
}

TEST(NumbersCheckAdded, MoneyShowsTheSourceNumberItMatches) {
  EXPECT_EQ(numbers_check("It costs 20.", "It costs 20 euros.", kEnglishSourceReader, kEnglishTargetReader),
            (NumberReport{{"20", AddedCurrency}}));
  EXPECT_EQ(numbers_check("It costs 20.", "It costs 20, or €5.", kEnglishSourceReader, kEnglishTargetReader),
            (NumberReport{{"€5", AddedCurrency}}));
  EXPECT_EQ(numbers_check("It costs 20 euros.", "It costs 20 euros.", kEnglishSourceReader, kEnglishTargetReader),
            NumberReport{});
}

TEST(NumbersCheckEnglish, ReportOrderIsCodesNumbersThenAdded) {
  EXPECT_EQ(numbers_check("Install v2.1 by 3, it costs 40 dollars", "By 3 p.m. it costs 45 pounds",
                          kEnglishSourceReader, kEnglishTargetReader),
            (NumberReport{
                {"v2.1", MissingCode}, {"40", MissingNumber}, {"3", AddedTimeOfDay}, {"45 pounds", AddedCurrency}}));
  EXPECT_EQ(numbers_check("Call 13 or 3:30", "Call 13 or 3:30 pm", kEnglishSourceReader, kEnglishTargetReader),
            (NumberReport{{"3:30", AddedTimeOfDay}}));
}

TEST(NumbersCheckEnglish, EnglishWorkedExamples) {
  struct Case {
    const char* source;
    const char* translation;
    NumberReport report;
  };
  const std::vector<Case> cases = {
      {"", "", {}},
      {"", "It is 3 pm and costs $4.", {{"3 pm", AddedTimeOfDay}, {"$4", AddedCurrency}}},
      {"3 apples and v2", "", {{"v2", MissingCode}, {"3", MissingNumber}}},
      {"It takes five minutes.", "It takes 300 seconds.", {}},
      {"It takes five minutes.", "It takes 5 hours.", {}},  // English translations carry no units
      {"It takes 2 hours.", "It takes 120 minutes.", {}},
      {"Meet on the 5th.", "Meet on May the fifth.", {}},
      {"He came 2 times.", "He came twice.", {}},
      {"100 people came.", "A hundred people came.", {}},
      {"Nineteen eighty-four", "1984", {}},
      {"Version 2.0 is out.", "Version 2 is out.", {{"2.0", MissingCode}}},
      {"Pi is 3.14.", "Pi is 3.1415.", {{"3.14", MissingCode}}},
      {"It grew 10.5%.", "It grew 10.5 percent.", {}},
      {"1,500 users", "1500 users", {}},
      {"1,500 users", "15,000 users", {{"1,500", MissingNumber}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numbers_check(c.source, c.translation, kEnglishSourceReader, kEnglishTargetReader), c.report)
        << c.source << " / " << c.translation;
  }
}

TEST(MentionsMoneyCheck, IgnoresPlainNumbers) {
  EXPECT_FALSE(mentions_money("3 apples"));
  EXPECT_TRUE(mentions_money("5 dollars"));
}

}  // namespace
}  // namespace tavro::numguard
