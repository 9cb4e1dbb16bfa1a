/*
 * Checks the tokens, the unit items, lone_one and the word pass one by one. Whole items are
 * compared, so text, value, unit and alternatives must all match. The text of an item also shows
 * which path read it: a compound carries its first word as written, a phrase such as "half a
 * century" all of its words.
 */
#include "numguard/lang/en_words.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "numguard/internal/test_support.h"
#include "numguard/internal/text_forms.h"

namespace tavro::numguard {
namespace {

using testing_support::item;
using enum NumberUnit;

struct EnWordsWordCase {
  const char* text;
  std::vector<NumberItem> items;
};

void expect_items(const std::vector<EnWordsWordCase>& cases) {
  for (const EnWordsWordCase& c : cases) {
    EXPECT_EQ(english_word_numbers(c.text), c.items) << c.text;
  }
}

TEST(EnglishTokens, SplitsLettersFromEveryOtherCharacter) {
  EXPECT_THAT(english_tokens("Hello, world 42"), ::testing::ElementsAre("Hello", ",", "world", "4", "2"));
  // Only ASCII letters build a word, so é ends "caf" and stands alone, while the tab is dropped
  // like a space.
  EXPECT_THAT(english_tokens("café\tnoon"), ::testing::ElementsAre("caf", "é", "noon"));
  EXPECT_TRUE(english_tokens(" \n ").empty());
}

// The alternative is the value times the unit's factor, as in 0.5 * 100 for half a century.
// Seconds and years have none.
TEST(EnglishUnitItem, AddsTheNextSmallerUnit) {
  EXPECT_EQ(english_unit_item(5, "minutes"), item("", 5, Minute, {300}));
  EXPECT_EQ(english_unit_item(2, "hour"), item("", 2, Hour, {120}));
  EXPECT_EQ(english_unit_item(2, "decades"), item("", 2, Decade, {20}));
  EXPECT_EQ(english_unit_item(0.5, "century"), item("", 0.5, Century, {50}));
  EXPECT_EQ(english_unit_item(3, "seconds"), item("", 3, Second));
  EXPECT_EQ(english_unit_item(3, "years"), item("", 3, Year));
  EXPECT_EQ(english_unit_item(3, "Hours"), item("", 3));  // callers pass lower case
  EXPECT_EQ(english_unit_item(3, "days"), item("", 3));
  EXPECT_EQ(english_unit_item(3, ""), item("", 3));
}

TEST(LoneOne, IsOneOrSecondWithoutAScaleWord) {
  // The same list serves the checks below by index; 6 is its size and so the first index past the
  // end.
  const std::vector<std::string_view> w = {"one", "of", "one", "hundred", "second", "one"};
  EXPECT_TRUE(lone_one(w, 0));
  EXPECT_FALSE(lone_one(w, 1));
  EXPECT_FALSE(lone_one(w, 2));
  EXPECT_TRUE(lone_one(w, 4));
  EXPECT_TRUE(lone_one(w, 5));
  EXPECT_FALSE(lone_one(w, 6));
  EXPECT_FALSE(lone_one({"one", "point", "five"}, 0));
  // "Point" excuses a one only when a number word follows, and "of" is none.
  EXPECT_TRUE(lone_one({"one", "point", "of"}, 0));
}

// A dash between words counts as a space, so twenty-five is 25, but a comma is a token that ends
// the number, so "twenty, five" is 20 and 5. A leading "and" is stepped over, as it can only join
// words to a number already begun.
TEST(EnglishWordNumbers, Compounds) {
  expect_items({
      {"twenty-five apples", {item("twenty", 25)}},
      {"one hundred and five", {item("one", 105)}},
      {"two thousand and five", {item("two", 2005)}},
      {"two hundred thousand", {item("two", 200000)}},
      {"one million two hundred", {item("one", 1000200)}},
      {"one million two hundred thousand", {item("one", 1200000)}},
      {"two thousand five hundred million", {item("two", 2500000000)}},  // a larger scale takes in all before it
      {"ten five", {item("ten", 10), item("five", 5)}},
      {"thirty five", {item("thirty", 35)}},
      {"thirty fifteen", {item("thirty", 30), item("fifteen", 15)}},
      {"one hundred twenty five", {item("one", 125)}},
      {"Twenty-Five", {item("Twenty", 25)}},
      {"zero", {item("zero", 0)}},
      {"twenty, five", {item("twenty", 20), item("five", 5)}},
      {"twenty-five", {item("twenty", 25)}},
      {"and five", {item("five", 5)}},
  });
}

// In the first case one "one" has "of" after it and the other ends the text, so both are skipped.
TEST(EnglishWordNumbers, TheWordOne) {
  expect_items({
      {"one of them, and the one", {}},
      {"one hundred", {item("one", 100)}},
      {"one and a half", {item("one", 1.5)}},
      {"One Thousand", {item("One", 1000)}},
  });
}

// The cases turn on the first word and on what stands around the pair. "In" is enough for fifteen
// twenty, but not for eleven fifteen, where 11 is at most 12 and 15 is below 60. Nineteen hundred
// is no pair at all: the compound loop makes it 19 * 100.
TEST(EnglishWordNumbers, Years) {
  expect_items({
      {"nineteen eighty-four", {item("nineteen", 1984)}},
      {"nineteen oh five", {item("nineteen", 1905)}},
      {"twenty twenty", {item("twenty", 2020)}},
      {"twenty twenty people", {item("twenty", 2020)}},
      {"fifteen twenty people", {item("fifteen", 15), item("twenty", 20)}},
      {"eleven fifteen", {item("eleven", 11), item("fifteen", 15)}},
      {"in eleven fifteen", {item("eleven", 11), item("fifteen", 15)}},
      {"in fifteen twenty", {item("fifteen", 1520)}},
      {"seventeen seventy six", {item("seventeen", 1776)}},
      {"eleven oh five", {item("eleven", 11), item("five", 5)}},
      {"nineteen hundred", {item("nineteen", 1900)}},
      {"nineteen ten thousand", {item("nineteen", 19), item("ten", 10000)}},  // a scale word: no year
      {"twelve thirty minutes", {item("twelve", 12), item("thirty", 30, Minute, {1800})}},
      {"twenty ten minutes", {item("twenty", 2010)}},  // not strict: a year even before a unit
  });
}

// Digits after "point" must be words below ten, so three point twenty falls apart into 3 and 20.
// The sixties alone give nothing, since a decade word needs a number before it.
TEST(EnglishWordNumbers, DecimalsOrdinalsAndDecades) {
  expect_items({
      {"three point one four", {item("three", 3.14)}},
      {"three point twenty", {item("three", 3), item("twenty", 20)}},
      {"zero point five", {item("zero", 0.5)}},
      {"three point five point two", {item("three", 3.5)}},  // a second point does not parse
      {"one point five", {item("one", 1.5)}},
      {"one point two million", {item("one", 1200000)}},
      {"one thousand two hundred five point five million", {item("one", 1205500000)}},
      {"twenty third", {item("twenty", 23)}},
      {"the twenty-first century", {item("twenty", 21, Century, {2100})}},
      {"thirty first", {item("thirty", 31)}},
      {"the twenty-second floor", {item("twenty", 22, None, {20})}},  // or a delay of twenty seconds
      {"one hundred third", {item("one", 103)}},
      {"nineteen eighties", {item("nineteen", 1980)}},
      {"twenty twenties", {item("twenty", 2020)}},
      {"the sixties", {}},
  });
}

// Both "hour and a half" cases give 1.5 hours and 90 minutes; they differ only in the item text,
// which keeps the capitals of the source.
TEST(EnglishWordNumbers, HalvesAndTimeUnits) {
  expect_items({
      {"two and a half hours", {item("two", 2.5, Hour, {150})}},
      {"an hour and a half", {item("an hour and a half", 1.5, Hour, {90})}},
      {"An Hour and a Half", {item("An Hour and a Half", 1.5, Hour, {90})}},
      {"half a century", {item("half a century", 0.5, Century, {50})}},
      {"half a day", {}},
      {"five minutes", {item("five", 5, Minute, {300})}},
      {"two and a half million", {item("two", 2500000)}},
      {"three years", {item("three", 3, Year)}},
  });
}

// Each "hundred" multiplies by 100, and 9 * 100^154 is already beyond the largest double, so 400
// of them are far more than needed. The result must be an empty list, not an item with an infinite
// value.
TEST(EnglishWordNumbers, OverflowIsNoNumber) {
  std::string text = "nine";
  for (int i = 0; i < 400; ++i) text += " hundred";
  EXPECT_TRUE(english_word_numbers(text).empty());
}

}  // namespace
}  // namespace tavro::numguard
