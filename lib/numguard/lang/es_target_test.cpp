/*
 * Compares the full value list of short Spanish texts with the expected one. Apart from the typed
 * and long-line tests, the cases go through one helper that calls the free function, so a wrong
 * order or a missing repeat fails as surely as a wrong value.
 */
#include "numguard/lang/es_target.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::numguard {
namespace {

struct EsTargetValuesCase {
  const char* text;
  std::vector<double> values;
};

void es_target_expect_values(const std::vector<EsTargetValuesCase>& cases) {
  for (const EsTargetValuesCase& c : cases) EXPECT_EQ(spanish_numbers(c.text), c.values) << c.text;
}

TEST(SpanishTargetReader, DigitsUnderBothReadings) {
  es_target_expect_values({
      {"1.500 euros", {1500, 1.5}},
      {"3,5", {35, 3.5}},
      {"1.234.567", {1234567, 1234.567}},
      {"12", {12}},
      {"", {}},
  });
}

TEST(SpanishTargetReader, ScaleWords) {
  es_target_expect_values({
      {"5 mil", {5000}},
      {"5 mil millones", {5000000000}},       // every scale word multiplies
      {"2,5 millones", {25000000, 2500000}},  // both readings multiplied
      {"millones de personas", {1000000}},    // a scale word alone counts as one of it
      {"2 millardos", {2000000000}},
  });
}

// In "3 veinte" the digits and the word share one run but are not added: 20 comes from the word
// itself, then 3 from the digits, then 20 as the sum of the words.
TEST(SpanishTargetReader, NumberWords) {
  es_target_expect_values({
      {"veinticinco", {25, 25}},  // the word, then the composed value
      {"ciento veinte", {100, 20, 120}},
      {"dos mil", {2, 2000}},
      {"treinta y dos", {30, 2, 32}},
      {"un libro", {1, 1}},
      {"3 veinte", {20, 3, 20}},
  });
}

TEST(SpanishTargetReader, NumbersStopAtPunctuation) {
  es_target_expect_values({
      {"En 2020, mil personas", {2020, 1000}},
      {"dos, tres", {2, 2, 3, 3}},
      {"5, mil", {5, 1000}},
  });
}

// primera is in the extra table only and gives a single 1, while una is a number word and gives
// its value twice.
TEST(SpanishTargetReader, MonthsAndExtraWords) {
  es_target_expect_values({
      {"el 5 de mayo", {5, 5}},
      {"la primera vez", {1}},
      {"una docena", {1, 1, 12}},
      {"mediodía", {12}},
      {"medianoche", {0}},
  });
}

TEST(SpanishTargetReader, HalvesQuartersAndPairs) {
  es_target_expect_values({
      {"las tres y media", {3, 3, 0.5, 3.5, 30}},
      {"las 3 y media", {3, 3.5, 3.5, 30}},
      {"dos horas y media", {2, 2, 0.5, 2.5, 30}},  // the unit word is passed over
      {"las tres y cuarto", {3, 3, 15}},
      {"2 millones y medio", {2000000, 2500000, 2500000, 30}},  // half of the scale
      {"media hora", {0.5, 30}},
      {"un par de semanas", {1, 1, 2}},
      {"par", {}},
      {"las tres y", {3, 3}},  // nothing after the y
      {"tres horas", {3, 3}},
  });
}

TEST(SpanishTargetReader, TypedValuesHaveNoUnit) {
  // With no separator in the 5 there is only one reading, and minutos adds no value and sets no
  // unit.
  const std::vector<TypedValue> typed = kSpanishTargetReader.read_typed_values("5 minutos");
  ASSERT_EQ(typed.size(), 1u);
  EXPECT_EQ(typed[0], (TypedValue{5, NumberUnit::None}));
}

TEST(SpanishTargetReader, LongLinesStayLinear) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "las tres y media, ";
  // Each repeat gives the five values 3, 3, 0.5, 3.5 and 30; the comma keeps the repeats apart.
  EXPECT_EQ(spanish_numbers(text).size(), 50000u);
  std::string words;
  for (int i = 0; i < 10000; ++i) words += "mil ";
  // Scale words are not reported one by one, so the whole line is a single run with the one sum
  // 10000 * 1000.
  EXPECT_EQ(spanish_numbers(words).size(), 1u);
}

}  // namespace
}  // namespace tavro::numguard
