#include "core/semantic_version.h"

#include <compare>
#include <string>
#include <vector>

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

// The order of semantic versioning's own example, each before the next, and the build part ignored.
TEST(SemanticVersionCompare, FollowsThePrecedenceOfSemanticVersioning) {
  const std::vector<std::string> ascending = {"0.9.9",      "1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta",
                                              "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",
                                              "1.0.0",      "1.0.1",        "1.1.0",         "2.0.0",
                                              "10.0.0"};
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    const auto a = semantic_version_parse(ascending[i]);
    const auto b = semantic_version_parse(ascending[i + 1]);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(semantic_version_compare(*a, *b), std::strong_ordering::less)
        << ascending[i] << " < " << ascending[i + 1];
    EXPECT_EQ(semantic_version_compare(*b, *a), std::strong_ordering::greater) << ascending[i + 1];
  }
  const auto built = semantic_version_parse("1.0.0+linux");
  const auto plain = semantic_version_parse("1.0.0");
  ASSERT_TRUE(built && plain);
  EXPECT_EQ(semantic_version_compare(*built, *plain), std::strong_ordering::equal);
  const auto long_number = semantic_version_parse("1.0.0-rc.99999999999999999999");
  const auto short_number = semantic_version_parse("1.0.0-rc.100");
  ASSERT_TRUE(long_number && short_number);
  EXPECT_EQ(semantic_version_compare(*short_number, *long_number), std::strong_ordering::less);
}

}  // namespace
}  // namespace tavro::app::core
