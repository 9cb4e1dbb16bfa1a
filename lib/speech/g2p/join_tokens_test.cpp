#include "speech/g2p/join_tokens.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "speech/testing/tokens.h"

namespace tavro::speech {
namespace {

using testing::p;
using testing::w;

struct JoinCase {
  std::vector<Token> tokens;
  const char* joined;
};

TEST(JoinTokens, SpacesWordsAndSticksMarks) {
  const std::vector<JoinCase> cases = {
      {{}, ""},
      {{w("a"), p(U'('), w("b"), p(U')')}, "a (b)"},
      {{p(U'\u201C'), w("x"), p(U'\u201D')}, "“x”"},
      {{w("x"), p(U','), w("y"), p(U'!')}, "x, y!"},
      {{w("x"), w(""), w("y")}, "x y"},  // an empty word adds no space
      {{w(""), w("x"), w("")}, "x"},
      {{w(""), w("")}, ""},
      // A plain double quote is closing wherever it stands.
      {{w("say"), p(U'"'), w("hi"), p(U'"')}, "say\" hi\""},
      {{w("a"), p(U'\u201C'), p(U'('), w("b")}, "a “ (b"},  // an opening mark is set off from any other
      {{p(U'('), p(U'('), w("x")}, "( (x"},
      {{w("a"), p(U'.'), p(U'.'), w("b")}, "a.. b"},
      {{w("wait"), p(U'\u2014'), w("what"), p(U'\u2026')}, "wait— what…"},
      // Words read as several words keep their inner spaces; white space at the ends goes.
      {{w("twenty one"), p(U'.')}, "twenty one."},
      {{w(" x "), w("y\u3000")}, "x y"},
      {{p(U'('), w("a")}, "(a"},
  };
  for (const JoinCase& c : cases) {
    EXPECT_EQ(join_tokens(c.tokens), c.joined) << c.joined;
  }
}

}  // namespace
}  // namespace tavro::speech
