#include "translate/internal/similarity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro::translate::internal {
namespace {

TEST(SimilarityRatio, MatchesRatcliffObershelp) {
  struct Case {
    std::string a, b;
    double ratio;
  };
  const std::vector<Case> cases = {
      {"", "", 1.0},
      {"abc", "", 0.0},
      {"abc", "xyz", 0.0},
      {"minsoo", "minsu", 8.0 / 11},
      {"abcd", "bcde", 0.75},
      {"abxcd", "abcd", 8.0 / 9},
      {"aaaa", "aaba", 0.75},  // the longest run that ends first leaves "aa" against "ba": one more match
      {"민수", "민수야", 0.8},   // characters, not bytes
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(similarity_ratio(c.a, c.b), c.ratio) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace tavro::translate::internal
