#include "speech/g2p/join_tokens.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

Token join_tokens_w(const char* text) { return Word{text}; }
Token join_tokens_p(char32_t mark) { return Punct{mark}; }

struct JoinCase {
  std::vector<Token> tokens;
  const char* joined;
};

TEST(JoinTokens, SpacesWordsAndSticksMarks) {
  const std::vector<JoinCase> cases = {
      {{}, ""},
      {{join_tokens_w("a"), join_tokens_p(U'('), join_tokens_w("b"), join_tokens_p(U')')}, "a (b)"},
      {{join_tokens_p(U'\u201C'), join_tokens_w("x"), join_tokens_p(U'\u201D')}, "“x”"},
      {{join_tokens_w("x"), join_tokens_p(U','), join_tokens_w("y"), join_tokens_p(U'!')}, "x, y!"},
      {{join_tokens_w("x"), join_tokens_w(""), join_tokens_w("y")}, "x y"},  // an empty word adds no space
      {{join_tokens_w(""), join_tokens_w("x"), join_tokens_w("")}, "x"},
      {{join_tokens_w(""), join_tokens_w("")}, ""},
      // A plain double quote is closing wherever it stands.
      {{join_tokens_w("say"), join_tokens_p(U'"'), join_tokens_w("hi"), join_tokens_p(U'"')}, "say\" hi\""},
      {{join_tokens_w("a"), join_tokens_p(U'\u201C'), join_tokens_p(U'('), join_tokens_w("b")},
       "a “ (b"},  // an opening mark is set off from any other
      {{join_tokens_p(U'('), join_tokens_p(U'('), join_tokens_w("x")}, "( (x"},
      {{join_tokens_w("a"), join_tokens_p(U'.'), join_tokens_p(U'.'), join_tokens_w("b")}, "a.. b"},
      {{join_tokens_w("wait"), join_tokens_p(U'\u2014'), join_tokens_w("what"), join_tokens_p(U'\u2026')},
       "wait— what…"},
      // Words read as several words keep their inner spaces; white space at the ends goes.
      {{join_tokens_w("twenty one"), join_tokens_p(U'.')}, "twenty one."},
      {{join_tokens_w(" x "), join_tokens_w("y\u3000")}, "x y"},
      {{join_tokens_p(U'('), join_tokens_w("a")}, "(a"},
  };
  for (const JoinCase& c : cases) {
    EXPECT_EQ(join_tokens(c.tokens), c.joined) << c.joined;
  }
}

}  // namespace
}  // namespace tavro::speech
