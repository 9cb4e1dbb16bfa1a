/*
 * Pins down the lists that english_numbers returns for short texts. Whole vectors are compared, so
 * the order of the readings and their repeats count as much as the values. Tables of cases go
 * through one helper; the last test asks the shared reader object for typed values instead.
 */
#include "numguard/lang/en_target.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::numguard {
namespace {

struct EnTargetValuesCase {
  const char* text;
  std::vector<double> values;
};

void en_target_expect_values(const std::vector<EnTargetValuesCase>& cases) {
  for (const EnTargetValuesCase& c : cases) {
    // A failed case does not stop the loop, and its text is printed with the mismatch.
    EXPECT_EQ(english_numbers(c.text), c.values) << c.text;
  }
}

TEST(EnglishTargetReader, MonthsAndExtraWords) {
  en_target_expect_values({
      {"The meeting is on May 5", {5, 5}},
      {"It happened twice", {2}},
      {"a dozen eggs", {12}},
      {"at noon", {12}},
      {"midnight", {0}},
      {"He was first", {1}},
      {"the second item", {2}},
      {"once", {1}},
      {"one of them", {1}},
      {"double", {2}},
      {"the nineteenth", {19}},
  });
}

// Twenty-first gives 21 from the compound and then 1 from its last word. Twenty-second keeps 20 as
// an alternative between the two, and one hundred gives 100 and then 1 for the word one.
TEST(EnglishTargetReader, OrdinalsAndCompounds) {
  en_target_expect_values({
      {"twenty-first", {21, 1}},
      {"the twenty-second floor", {22, 20, 2}},
      {"the twenty-third", {23, 3}},
      {"one hundred", {100, 1}},
      {"march 3rd", {3, 3}},
  });
}

TEST(EnglishTargetReader, ScaleWordsAfterAOrAn) {
  en_target_expect_values({
      {"a hundred people", {100}},
      {"an hour", {}},
      {"a thousand", {1000}},
      {"an eighty", {80}},  // only the word pass reads it: eighty is no scale word
      {"A Million", {1000000}},
  });
}

TEST(EnglishTargetReader, ItemsWithAlternatives) {
  en_target_expect_values({
      {"3 hours", {3, 180}},
      {"2 and a half hours", {2.5, 150}},
  });
}

TEST(EnglishTargetReader, CodesGiveTheirWholeAndTheirPieces) {
  en_target_expect_values({
      {"version 2.1", {2.1, 2, 1}},
      {"get v10", {10, 10}},
      {"1.2.3", {1, 2, 3}},
      {"3.5", {3.5, 3, 5}},
      {"2.x", {2}},
      {"$4.69", {4.69, 4, 69}},  // an amount too: its pieces may show 4 dollars and 69 cents
  });
}

TEST(EnglishTargetReader, TextsWithoutNumbers) {
  en_target_expect_values({
      {"", {}},
      {"nothing to count here", {}},
  });
}

TEST(EnglishTargetReader, TypedValuesHaveNoUnit) {
  const std::vector<TypedValue> typed = kEnglishTargetReader.read_typed_values("5 minutes");
  // Ends the test on a wrong size, since the lines below index both elements.
  ASSERT_EQ(typed.size(), 2u);
  EXPECT_EQ(typed[0], (TypedValue{5, NumberUnit::None}));
  // The alternative in seconds, 5 * 60, loses its unit too.
  EXPECT_EQ(typed[1], (TypedValue{300, NumberUnit::None}));
}

}  // namespace
}  // namespace tavro::numguard
