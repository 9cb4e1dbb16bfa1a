/*
 * Checks the tokenizer with tables of inputs: first the token texts alone, then the two gap marks
 * of one token picked by index, and last the lower-case forms. The table tests print the input on
 * a failure, so a row can be found by its text.
 */
#include "translate/text/tokens.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

// Reduces tokens to their written form, so that a row can be compared with a plain list of
// strings; the marks and the lower-case form are not looked at.
std::vector<std::string> texts(const std::vector<TextToken>& tokens) {
  std::vector<std::string> out;
  for (const auto& t : tokens) out.push_back(t.text);
  return out;
}

TEST(TextTokens, CutsAtNonWordCharactersAndTrimsJoiners) {
  struct Case {
    std::string in;
    std::vector<std::string> tokens;
  };
  // The last input is written in pieces because a hex escape takes in every hex digit that
  // follows: "\xFF" joined directly to "ab" would be read as one longer escape.
  const std::vector<Case> cases = {
      {"", {}},
      {"... !? --", {}},
      {"C#", {"C"}},
      {"go++", {"go"}},
      {"U.S.", {"U.S"}},
      {"R&D.", {"R&D"}},
      {"e-mail rock'n'roll state-of-the-art", {"e-mail", "rock'n'roll", "state-of-the-art"}},
      {"TCP/IP a/b", {"TCP/IP", "a/b"}},
      {"a - b", {"a", "b"}},
      {"it\u2019s", {"it\u2019s"}},
      {"我们讨论GPU。", {"我们讨论GPU"}},
      {"회의는 3시에", {"회의는", "3시에"}},
      {"\xFF"
       "ab\xC3"
       "cd",
       {"ab", "cd"}},  // invalid bytes separate words
  };
  for (const auto& c : cases) EXPECT_EQ(texts(text_tokens(c.in)), c.tokens) << c.in;
}

TEST(TextTokens, MarksSentenceStartsAndClauseBreaksInTheGap) {
  struct Case {
    std::string in;
    std::size_t index;
    bool sentence_start, after_break;
  };
  const std::vector<Case> cases = {
      {"Hello. world", 1, true, false},  // a sentence start although lower case
      {"end. Next", 1, true, false},     // the trimmed "." belongs to the gap
      {"U.S. Army", 1, true, false},    {"one\ntwo", 1, true, false}, {"what? yes", 1, true, false},
      {"a, b", 1, false, true},         {"a - b", 1, false, true},    {"a \u2014 b", 1, false, true},
      {"say \"hi\"", 1, false, true},   {"(note) x", 0, true, true},  // the first token: the text before it
      {"(note) x", 1, false, true},     {"x y", 1, false, false},     {"e-mail x", 0, true, false},
  };
  for (const auto& c : cases) {
    const auto tokens = text_tokens(c.in);
    // Ends the test when there are too few tokens, since the lookups below would read past the
    // vector.
    ASSERT_GT(tokens.size(), c.index) << c.in;
    EXPECT_EQ(tokens[c.index].sentence_start, c.sentence_start) << c.in;
    EXPECT_EQ(tokens[c.index].after_break, c.after_break) << c.in;
  }
}

TEST(TextTokens, LowerCaseIsTheFullMappingEvenWhenItChangesLength) {
  // U+0130 takes two bytes and its lower-case form, i with U+0307, takes three, so offsets into
  // the text of a token do not carry over to its lower form.
  const auto tokens = text_tokens("Stra\u00DFe \u0130STANBUL \u039F\u0394\u039F\u03A3 GPU");
  ASSERT_EQ(tokens.size(), 4u);
  EXPECT_EQ(tokens[0].lower, "stra\u00DFe");
  EXPECT_EQ(tokens[1].text, "\u0130STANBUL");
  EXPECT_EQ(tokens[1].lower, "i\u0307stanbul");            // one character more than the word
  EXPECT_EQ(tokens[2].lower, "\u03BF\u03B4\u03BF\u03C2");  // final sigma
  EXPECT_EQ(tokens[3].lower, "gpu");
}

}  // namespace
}  // namespace tavro::translate
