/*
 * Table test of the digit splitter: each row pairs a text with its exact split, including the
 * empty string, texts of one class and digits next to non-ASCII letters.
 */
#include "speech/g2p/digit_runs.h"

#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

TEST(SplitDigitRuns, SetsDigitsApartFromEverythingElse) {
  const struct {
    const char* text;
    const char* split;
  } cases[] = {
      {"mp3", "mp 3"},  {"3d", "3 d"},      {"a1b2", "a 1 b 2"}, {"2024", "2024"},
      {"abc", "abc"},   {"", ""},           {"US$5", "US$ 5"},   {"x٣4", "x٣ 4"},  // only ASCII digits count as digits
      {"1.5", "1 . 5"}, {"é12ü", "é 12 ü"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(split_digit_runs(c.text), c.split) << c.text;
  }
}

}  // namespace
}  // namespace tavro::speech
