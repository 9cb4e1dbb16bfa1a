#include "cloud/header_bytes.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::cloud {
namespace {

TEST(HeaderValueUsable, RefusesControlBytesButTheTabAndDel) {
  struct Case {
    std::string value;
    bool usable;
  };
  const std::vector<Case> cases = {
      {"", true},
      {"Bearer abc.DEF-123_~+/=", true},
      {"a\tb", true},
      {"\x80\xff\xc3\xa9", true},
      {"key\n", false},
      {"key\r\nX-Other: 1", false},
      {std::string("a\0b", 3), false},
      {"\x1f", false},
      {"\x7f", false},
      {" ~", true},
  };
  for (const Case& c : cases) EXPECT_EQ(header_value_usable(c.value), c.usable) << c.value;
}

TEST(HeaderNameValid, AcceptsHttpTokensOnly) {
  for (const char* name : {"x-goog-api-key", "Content-Type", "a!#$%&'*+-.^_`|~9"}) {
    EXPECT_TRUE(header_name_valid(name)) << name;
  }
  for (const char* name : {"", "a b", "a:b", "a\nb", "\xc3\xa4", "(x)", "a/b", "a\"b"}) {
    EXPECT_FALSE(header_name_valid(name)) << name;
  }
}

}  // namespace
}  // namespace tavro::cloud
