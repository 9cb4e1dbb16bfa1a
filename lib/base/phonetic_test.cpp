#include "base/phonetic.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::base {
namespace {

TEST(SoundCode, SoundsAlikeCodesAlike) {
  struct Case {
    const char* text;
    const char* code;
  };
  for (const Case c : {Case{"Robert", "6163"}, Case{"Rupert", "6163"}, Case{"Laura", "46"}, Case{"Lora", "46"},
                       Case{"Ashcraft", "2613"},  // h keeps the s, so c is not written again
                       Case{"Pfister", "1236"},   // f repeats p's digit; four digits at most
                       Case{"Tymczak", "3522"},   // y clears; z repeats c
                       Case{"O'Brien", "165"}, Case{"obrien", "165"}, Case{"Zoë", "2"}, Case{"zoe", "2"},
                       Case{"Gutiérrez", "2362"}, Case{"ÜNAL", "54"}, Case{"민수", ""}, Case{"", ""}}) {
    EXPECT_EQ(sound_code(c.text), c.code) << c.text;
  }
}

TEST(CommonRunCount, CountsTheLongestRunsRecursively) {
  struct Case {
    std::u32string a, b;
    std::size_t count;
  };
  for (const Case& c :
       {Case{U"laura", U"lora", 3}, Case{U"abxcd", U"abcd", 4}, Case{U"o'brien", U"obrien", 6}, Case{U"zoë", U"zoe", 2},
        Case{U"abc", U"xyz", 0}, Case{U"", U"abc", 0}, Case{U"abc", U"", 0}, Case{U"aaaa", U"aa", 2}}) {
    EXPECT_EQ(common_run_count(c.a, c.b), c.count);
    EXPECT_EQ(common_run_count(c.b, c.a), c.count);
  }
  // One run of one character per step, 100 steps deep.
  const std::u32string same(200, U'a');
  std::u32string alternating;
  for (int i = 0; i < 200; ++i) alternating += (i % 2 == 0) ? U'a' : U'b';
  EXPECT_EQ(common_run_count(same, alternating), 100u);
}

TEST(SimilarityRatio, MatchesRatcliffObershelp) {
  struct Case {
    std::string a, b;
    double ratio;
  };
  const std::vector<Case>
      cases =
          {
              {"", "", 1.0},           {"abc", "", 0.0},
              {"abc", "xyz", 0.0},     {"minsoo", "minsu", 8.0 / 11},
              {"abcd", "bcde", 0.75},  {"abxcd", "abcd", 8.0 / 9},
              {"aaaa", "aaba", 0.75},   // the longest run that ends first leaves "aa" against "ba": one more match
              {"민수", "민수야", 0.8},  // characters, not bytes
          };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(similarity_ratio(c.a, c.b), c.ratio) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace tavro::base
