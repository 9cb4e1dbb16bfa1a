/*
 * Pins the thresholds and word filters of name comparison with small tables, one row per rule.
 * Many rows sit just on one side of a limit, so a change to a ratio, a list or the order of the
 * checks shows up as a named pair of words.
 */
#include "speakers/name_match.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::speakers {
namespace {

TEST(NameMatches, KnownNamesAndTheirSpellings) {
  struct Case {
    const char* candidate;
    const char* known;
    bool matches;
  };
  // "O'Brien" has no comment of its own: the apostrophe leaves the key unchanged and the ratio is
  // 12/13, from six shared characters out of 7 + 6.
  for (const Case c : {
           Case{"Laura", "Laura", true},
           Case{"laura", "Laura", true},  // equal once lower-cased
           Case{"Lara", "Laura", true},   // same key, ratio 8/9
           Case{"Mira", "Mara", true},    // same key, ratio exactly 0.75
           Case{"Lora", "Laura", false},  // same key, ratio 6/9
           Case{"Mika", "Mara", false},   // another key
           Case{"Zoë", "zoe", false},     // same key, ratio 2/3
           Case{"O'Brien", "obrien", true},
           Case{"lara", "Laura", false},   // not capitalised
           Case{"Al", "Ali", false},       // under three characters
           Case{"Here", "Hera", false},    // a stop word
           Case{"Hello", "Hallo", false},  // a greeting
           Case{"Émile", "Emile", true},   // both vowels clear: same key, ratio 8/10
           Case{"", "", true},
       }) {
    EXPECT_EQ(name_matches(c.candidate, c.known), c.matches) << c.candidate << " / " << c.known;
  }
}

TEST(NameSimilarity, EqualKeysCountAsClose) {
  EXPECT_DOUBLE_EQ(name_similarity("Lora", "Laura"), 0.9);  // 6/9 raised
  EXPECT_DOUBLE_EQ(name_similarity("LAURA", "laura"), 1.0);
  EXPECT_DOUBLE_EQ(name_similarity("", ""), 1.0);
  // No shared character and different keys, so nothing lifts the ratio from 0.
  EXPECT_DOUBLE_EQ(name_similarity("Bob", "Xu"), 0.0);
  // The keys differ, so the plain ratio of 4/9 is returned.
  EXPECT_NEAR(name_similarity("Laura", "Luis"), 2.0 * 2 / 9, 1e-12);  // "l" + "u"
}

TEST(NameLike, AnotherPersonsName) {
  // The spaces around and between the parts are deliberate input: the splitting must still yield
  // "Ortega" alone.
  const std::vector<std::string> names = {"Laura", " Luis  Ortega "};
  struct Case {
    const char* word;
    bool like;
  };
  // "Lara" is refused as a spelling of "Laura", not as an ordinary word. "'s" is empty once
  // stripped, so it takes the same way out as "".
  for (const Case c : {Case{"Smith", true}, Case{"Smith's", true}, Case{"Émile", true}, Case{"smith", false},
                       Case{"Laura", false}, Case{"Laura's", false}, Case{"Lara", false}, Case{"Ortega", false},
                       Case{"I'm", false}, Case{"I\u2019ve", false}, Case{"Thanks", false}, Case{"Okay", false},
                       Case{"Everyone", false}, Case{"'s", false}, Case{"", false}}) {
    EXPECT_EQ(name_like(names, c.word), c.like) << c.word;
  }
}

}  // namespace
}  // namespace tavro::speakers
