#include "numguard/shown.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numguard/internal/test_support.h"
#include "numguard/lang/en_source.h"
#include "numguard/lang/en_target.h"

namespace tavro::numguard {
namespace {

using testing_support::item;

class ShownScriptedSource final : public SourceNumberReader {
 public:
  explicit ShownScriptedSource(NumberReading reading) : reading_(std::move(reading)) {}
  NumberReading read_numbers(std::string_view) const override { return reading_; }

 private:
  NumberReading reading_;
};

// Reads the values a test gives for each candidate text; the translation as a whole holds all of them, so
// that the check finds the source's numbers.
class ShownScriptedTarget final : public TargetNumberReader {
 public:
  explicit ShownScriptedTarget(std::map<std::string, std::vector<double>> values) : values_(std::move(values)) {}
  std::vector<double> read_values(std::string_view text) const override {
    const auto it = values_.find(std::string(text));
    return it == values_.end() ? std::vector<double>{} : it->second;
  }
  std::vector<TypedValue> read_typed_values(std::string_view) const override {
    std::vector<TypedValue> all;
    for (const auto& [text, values] : values_) {
      for (double v : values) all.push_back({v, NumberUnit::None});
    }
    return all;
  }

 private:
  std::map<std::string, std::vector<double>> values_;
};

std::vector<std::string> shown_en(std::string_view source, std::string_view translation) {
  return numbers_shown(source, translation, kEnglishSourceReader, kEnglishTargetReader);
}

TEST(NumbersShown, EnglishWorkedExamples) {
  struct Case {
    const char* source;
    const char* translation;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {"Call at 3", "Call at 3", {"3"}},
      {"Call at 3", "Call at 3 pm", {}},          // the added time is flagged as the source's 3
      {"It is 5.", "5 and 5", {"5"}},             // listed once
      {"2 million", "2 million", {"2 million"}},  // the number alone reads 2, with its word 2000000
      {"2 million", "2million or 2 million", {"2 million"}},
      {"1,500 users", "1,500 users", {"1,500"}},
      {"1,500 users", "1, 500 users", {}},
      {"1 and 500", "1, 500", {"1", "500"}},
      {"Install v2.1", "설치 2.1", {"2.1"}},
      {"Version 2.0 is out.", "Version 2 is out.", {}},         // the code is missing, so not shown
      {"It takes 3 hours.", "It takes 180 minutes.", {"180"}},  // an alternative shows too
      {"3 apples", "no digits here", {}},
      {"", "3", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shown_en(c.source, c.translation), c.shown) << c.source << " / " << c.translation;
}

TEST(NumbersShown, AMissingSourceNumberShowsNothing) {
  // The item is lost for its unit, so the 300 of the translation must not be listed as showing it.
  const ShownScriptedSource source({{item("five minutes", 5, NumberUnit::Minute, {300})}, {}});
  class HoursTarget final : public TargetNumberReader {
   public:
    std::vector<double> read_values(std::string_view) const override { return {300}; }
    std::vector<TypedValue> read_typed_values(std::string_view) const override { return {{300, NumberUnit::Hour}}; }
  };
  EXPECT_TRUE(numbers_shown("five minutes", "300 hours", source, HoursTarget()).empty());
}

TEST(NumbersShown, UpToTwoWordsFollowTheNumber) {
  const ShownScriptedSource source({{item("x", 42)}, {}});
  EXPECT_EQ(numbers_shown("x", "it is 7 big words", source, ShownScriptedTarget({{"7 big words", {42}}})),
            std::vector<std::string>{"7 big words"});
  EXPECT_EQ(numbers_shown("x", "it is 7 big", source, ShownScriptedTarget({{"7 big", {42}}})),
            std::vector<std::string>{"7 big"});
  // A word glued to the number is no candidate.
  EXPECT_TRUE(numbers_shown("x", "it is 7big", source, ShownScriptedTarget({{"7big", {42}}})).empty());
  // A number as the next token ends the candidates.
  EXPECT_TRUE(numbers_shown("x", "it is 7 8 9", source, ShownScriptedTarget({{"7 8 9", {42}}})).empty());
  EXPECT_EQ(numbers_shown("x", "it is 7 8 9", source, ShownScriptedTarget({{"7 8", {42}}})),
            std::vector<std::string>{"7 8"});
  // Scale characters belong to the number token, full-width digits too.
  EXPECT_EQ(numbers_shown("x", "총 3만5천 명", source, ShownScriptedTarget({{"3만5천", {42}}})),
            std::vector<std::string>{"3만5천"});
  EXPECT_EQ(numbers_shown("x", "共４２人", source, ShownScriptedTarget({{"４２", {42}}})),
            std::vector<std::string>{"４２"});
}

}  // namespace
}  // namespace tavro::numguard
