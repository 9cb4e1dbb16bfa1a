#include "core/semantic_version.h"

#include <gtest/gtest.h>

namespace tavro::app::core {
namespace {

TEST(SemanticVersionParse, ReadsTheThreeNumbersAndTheOptionalParts) {
  struct Case {
    std::string text;
    SemanticVersion version;
  };
  const std::vector<Case> cases = {
      {"0.1.6", {0, 1, 6, "", ""}},
      {"10.20.30", {10, 20, 30, "", ""}},
      {"1.0.0-rc.1", {1, 0, 0, "rc.1", ""}},
      {"1.0.0-0.3.7", {1, 0, 0, "0.3.7", ""}},
      {"1.0.0-x-y.1", {1, 0, 0, "x-y.1", ""}},
      {"1.0.0+20130313144700", {1, 0, 0, "", "20130313144700"}},
      {"1.0.0-beta+exp.sha.5114f85", {1, 0, 0, "beta", "exp.sha.5114f85"}},
      {"1.0.0+001", {1, 0, 0, "", "001"}},  // build identifiers may start with zero
      {"4294967295.0.0", {4294967295u, 0, 0, "", ""}},
  };
  for (const auto& c : cases) {
    auto version = semantic_version_parse(c.text);
    ASSERT_TRUE(version) << c.text;
    EXPECT_EQ(*version, c.version) << c.text;
  }
}

TEST(SemanticVersionParse, RefusesWhatIsNotASemanticVersion) {
  for (const char* text :
       {"",       "1",      "1.2",    "1.2.3.4",        "01.2.3",     "1.02.3",    "1.2.03",    "-1.2.3",
        "+1.2.3", "1.2.3-", "1.2.3+", "1.2.3-01",       "1.2.3-a..b", "1.2.3-a_b", "1.2.3+a+b", "v1.2.3",
        " 1.2.3", "1.2.3 ", "1.2.x",  "4294967296.0.0", "1..3",       "1.2.3-ü"}) {
    auto version = semantic_version_parse(text);
    ASSERT_FALSE(version) << text;
    EXPECT_EQ(version.error(), (Error{ErrorKind::InvalidInput, "the version is not a semantic version"})) << text;
  }
}

}  // namespace
}  // namespace tavro::app::core
