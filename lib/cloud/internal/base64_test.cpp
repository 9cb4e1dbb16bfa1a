#include "cloud/internal/base64.h"

#include <gtest/gtest.h>

namespace tavro::cloud::internal {
namespace {

TEST(Base64Decode, TakesOnlyStrictPaddedText) {
  struct Case {
    const char* text;
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      {"", std::string()},           {"AQID", std::string("\x01\x02\x03")}, {"AQI=", std::string("\x01\x02")},
      {"AQ==", std::string("\x01")}, {"+/+/", std::string("\xfb\xff\xbf")}, {"AQ", std::nullopt},  // not a whole quad
      {"AQ=A", std::nullopt},      // padding in the middle
      {"A===", std::nullopt},      // three padding characters
      {"AQ I", std::nullopt},      // white space
      {"AQ-_", std::nullopt},      // the URL alphabet
      {"AQ==AQID", std::nullopt},  // padding before the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(base64_decode(c.text), c.bytes);
  }
}

}  // namespace
}  // namespace tavro::cloud::internal
