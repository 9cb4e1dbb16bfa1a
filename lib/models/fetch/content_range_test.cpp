#include "models/fetch/content_range.h"

#include <gtest/gtest.h>

namespace tavro::models {
namespace {

TEST(ContentRangeTest, OnlyTheRangeThatWasAskedForFits) {
  struct Case {
    std::optional<std::string> value;
    bool fits;
  };
  // Asked from 100 of a 200-byte file.
  const Case cases[] = {
      {"bytes 100-199/200", true},
      {"bytes 100-149/200", true},  // shorter: the rest comes with the next attempt
      {"bytes 100-100/200", true},
      {"bytes +100-+199/+200", true},
      {std::nullopt, false},
      {"", false},
      {"bytes */200", false},
      {"bytes 100-199/*", false},
      {"Bytes 100-199/200", false},
      {"bytes  100-199/200", false},
      {"bytes\t100-199/200", false},
      {"bytes 100-199/300", false},
      {"bytes 99-199/200", false},
      {"bytes 101-199/200", false},
      {"bytes 100-200/200", false},
      {"bytes 100-99/200", false},
      {"bytes 100 -199/200", false},
      {"bytes 100-199/200 ", false},
      {"bytes ++100-199/200", false},
      {"bytes -100-199/200", false},
      {"bytes 100-199", false},
      {"bytes 100/200", false},
      {"bytes 100-199/18446744073709551816", false},
      {std::string("bytes 100-199/200\x01", 18), false},
      {"bytes 100-199/200\x7f", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(content_range_fits(c.value, 100, 200), c.fits) << c.value.value_or("(none)");
  }
}

TEST(ContentRangeTest, NumbersUpToTheLargestFit) {
  const std::uint64_t max = UINT64_MAX;
  EXPECT_TRUE(content_range_fits("bytes 18446744073709551613-18446744073709551614/18446744073709551615", max - 2, max));
}

}  // namespace
}  // namespace tavro::models
