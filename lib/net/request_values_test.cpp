#include "net/request_values.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::net {
namespace {

TEST(QueryParam, TakesTheFirstRawValueOfExactlyThatName) {
  struct Case {
    std::string query;
    std::string name;
    std::optional<std::string> want;
  };
  const std::vector<Case> cases = {
      {"v=ab&rev=12", "rev", "12"},
      {"rev=12&rev=5", "rev", "12"},
      {"rev=&rev=5", "rev", ""},
      {"rev&rev=5", "rev", "5"},  // a piece without "=" is skipped
      {"v=%41%42", "v", "%41%42"},
      {"lang=a+b", "lang", "a+b"},
      {"x=a=b", "x", "a=b"},
      {"Rev=1", "rev", std::nullopt},
      {"", "rev", std::nullopt},
      {"&&", "rev", std::nullopt},
      {"=1", "", "1"},
      {"revs=1", "rev", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<std::string_view> got = query_param(c.query, c.name);
    EXPECT_EQ(got ? std::optional<std::string>(*got) : std::nullopt, c.want) << c.query << " / " << c.name;
  }
}

TEST(ParseUnsigned, AcceptsDigitsAfterAtMostOnePlusThatFitIn64Bits) {
  const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> cases = {
      {"0", 0},
      {"12", 12},
      {"007", 7},
      {"+5", 5},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"++5", std::nullopt},
      {"-5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"12a", std::nullopt},
      {"0x10", std::nullopt},
      {"١٢", std::nullopt},  // Arabic-Indic digits are not ASCII digits
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(parse_unsigned(text), want) << text;
}

TEST(HeaderValue, FindsTheFirstHeaderOfThatNameInAnyAsciiCase) {
  const std::vector<std::pair<std::string, std::string>> headers = {
      {"Host", "192.168.1.10:5000"}, {"X-Thing", "one"}, {"x-thing", "two"}};
  EXPECT_EQ(header_value(headers, "host"), "192.168.1.10:5000");
  EXPECT_EQ(header_value(headers, "HOST"), "192.168.1.10:5000");
  EXPECT_EQ(header_value(headers, "x-THING"), "one");
  EXPECT_EQ(header_value(headers, "hos"), std::nullopt);
  EXPECT_EQ(header_value({}, "host"), std::nullopt);
  // Only ASCII letters fold: "K" (the Kelvin sign) is not "k".
  const std::vector<std::pair<std::string, std::string>> kelvin = {{"\u212A", "x"}};
  EXPECT_EQ(header_value(kelvin, "k"), std::nullopt);
}

}  // namespace
}  // namespace tavro::net
