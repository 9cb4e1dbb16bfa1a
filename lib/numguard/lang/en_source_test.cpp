#include "numguard/lang/en_source.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numguard/internal/test_support.h"

namespace tavro::numguard {
namespace {

using testing_support::item;
using enum NumberUnit;

using testing_support::ReadCase;

void en_source_expect_readings(const std::vector<ReadCase>& cases) {
  testing_support::expect_readings(kEnglishSourceReader, cases);
}

TEST(EnglishSourceReader, PlainNumbersAndThousands) {
  en_source_expect_readings({
      {"It costs 1,500 dollars", {item("1,500", 1500)}},
      {"1,234,567 users", {item("1,234,567", 1234567)}},
      {"1,23", {item("1", 1), item("23", 23)}},
      {"1,2345", {item("1", 1), item("2345", 2345)}},
      {"3:30", {item("3", 3), item("30", 30)}},
      {"-5 and $5", {item("5", 5), item("5", 5)}},
      {"", {}},
      {"no numbers here", {}},
  });
}

TEST(EnglishSourceReader, Units) {
  en_source_expect_readings({
      {"3 hours", {item("3", 3, Hour, {180})}},
      {"2.5 hours", {item("2.5", 2.5, Hour, {150})}},
      {"10 Minutes", {item("10", 10, Minute, {600})}},
      {"3 and a half hours", {item("3 and a half", 3.5, Hour, {210})}},
      {"2 decades", {item("2", 2, Decade, {20})}},
  });
}

TEST(EnglishSourceReader, CodesAndShortDecimals) {
  en_source_expect_readings({
      {"3.5", {}, {"3.5"}},
      {"pi is 3.14", {}, {"3.14"}},
      {"3.141", {item("3.141", 3.141)}},
      {"2.5 years", {}, {"2.5"}},
      {"The road is 18.5 km long.", {item("18.5", 18.5)}},  // a decimal with a unit or a currency is an amount
      {"$4.69 or € 2.5", {item("4.69", 4.69), item("2.5", 2.5)}},
      {"10.5 yuan, 3.2 EUR", {item("10.5", 10.5), item("3.2", 3.2)}},
      {"18.5°C and 18.5 °C", {item("18.5", 18.5), item("18.5", 18.5)}},
      {"10.5%", {item("10.5%", 10.5)}},
      {"1.2.3", {}, {"1.2.3"}},
      {"v2 is out", {}, {"v2"}},
      {"try V3.1 now", {}, {"V3.1"}},
      {"(v4) fixed", {}, {"v4"}},
      {"rev2 and mp3", {}},
      {"1.5 GB", {item("1.5", 1.5)}},
      {"2.x branch", {}, {"2.x"}},
      {"1.xxx", {}},  // a number that does not parse, and no code
  });
}

TEST(EnglishSourceReader, VersionAndReleaseContext) {
  en_source_expect_readings({
      {"version 2", {item("2", 2)}},
      {"version 2.0", {}, {"2.0"}},
      {"Version  2.0", {}, {"2.0"}},
      {"release 1.500", {}, {"1.500"}},
      {"1.500", {item("1.500", 1.5)}},
      {"release 2", {item("2", 2)}},
  });
}

TEST(EnglishSourceReader, SuffixesScalesPercentAndHalves) {
  en_source_expect_readings({
      {"5k", {item("5k", 5000)}},
      {"2nd", {item("2nd", 2)}},
      {"3M views", {item("3M", 3000000)}},
      {"3am", {}},
      {"5kg", {}},
      {"10x", {}},
      {"2 million", {item("2 million", 2000000)}},
      {"1.5 million", {item("1.5 million", 1500000)}},
      {"2.5 hundred", {}, {"2.5"}},
      {"3 and a half million", {item("3 and a half million", 3500000)}},
      {"3 and a halfway", {item("3", 3)}},
      {"50 percent", {item("50 percent", 50)}},
      {"5%", {item("5%", 5)}},
  });
}

TEST(EnglishSourceReader, DigitsGluedToWordsStartNothing) {
  en_source_expect_readings({
      {".5", {}},
      {"x5", {}},
      {"A4 paper", {}},
      {"COVID19", {}},
  });
}

TEST(EnglishSourceReader, WordItemsFollowDigitItems) {
  en_source_expect_readings({
      {"five apples and 3 pears", {item("3", 3), item("five", 5)}},
      {"twenty-five", {item("twenty", 25)}},
  });
}

TEST(EnglishSourceReader, OverflowingDigitRunsAreNoNumbers) {
  const std::string huge(400, '9');
  en_source_expect_readings({
      {huge, {}},
      {huge + "b", {}},
      {"99999999999999999999", {item("99999999999999999999", 1e20)}},
  });
}

}  // namespace
}  // namespace tavro::numguard
