#include "speech/g2p/number_token.h"

#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

TEST(NumberToken, StartsNumber) {
  EXPECT_TRUE(starts_number("$5"));
  EXPECT_TRUE(starts_number("5kg"));
  EXPECT_TRUE(starts_number("$"));
  EXPECT_FALSE(starts_number("US$5"));
  EXPECT_FALSE(starts_number("٣"));
  EXPECT_FALSE(starts_number(""));
}

TEST(NumberToken, CutsTheSignsTheRunAndTheSuffix) {
  const struct {
    const char* word;
    NumberToken parts;
  } cases[] = {
      {"42", {.run = "42"}},
      {"$5", {.dollar = true, .run = "5"}},
      {"5%", {.percent = true, .run = "5"}},
      {"$5%", {.dollar = true, .percent = true, .run = "5"}},
      {"$1,000.50kg", {.dollar = true, .run = "1,000.50", .suffix = "kg"}},
      {"1.2.3", {.run = "1.2.3"}},
      // Separators that end the run belong to neither part.
      {"3.", {.run = "3"}},
      {"3.,%", {.percent = true, .run = "3"}},
      {"5,kg", {.run = "5", .suffix = "kg"}},
      // The suffix is kept as written, a number again or a "%" inside it too.
      {"10am", {.run = "10", .suffix = "am"}},
      {"5$3", {.run = "5", .suffix = "$3"}},
      {"5%5%", {.percent = true, .run = "5", .suffix = "%5"}},
      {"$", {.dollar = true}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(number_token(c.word), c.parts) << c.word;
  }
}

}  // namespace
}  // namespace tavro::speech
