/*
 * Runs both functions over tables of token sequences, mostly rows that differ from a neighbour in
 * a single detail such as a blank, a capital or the piece that follows. The pieces carry text
 * alone, as the rules read no position or language.
 */
#include "cloud/realtime/sentence_end.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::cloud {
namespace {

std::deque<Piece> pieces(const std::vector<std::string>& texts) {
  std::deque<Piece> made;
  for (const std::string& text : texts) made.push_back(Piece{.text = text});
  return made;
}

// `piece` is an index into `finals` and may lie past its end; `partials` matter only when it names
// the last final.
struct EndCase {
  const char* name;
  std::vector<std::string> finals;
  std::vector<std::string> partials;
  std::size_t piece;
  bool ends;
};

TEST(SentenceEndPiece, TellsSentenceEndsFromAbbreviationsAndJoinedWords) {
  // The two "U . S ." rows fail for different reasons: dot 1 has "S" glued to it, while dot 3 has
  // nothing after it and is refused as an abbreviation.
  const std::vector<EndCase> cases = {
      {"Dr . Smith", {" Dr", ".", " Smith"}, {}, 1, false},
      {"Dr . The", {" Dr", ".", " The"}, {}, 1, true},
      {"dr . the (the opener is not capitalised)", {" dr", ".", " the"}, {}, 1, false},
      {"U . S .", {" U", ".", "S", "."}, {}, 3, false},
      {"U . S . (the first dot joins the next letter)", {" U", ".", "S", "."}, {}, 1, false},
      {"ideographic full stop before Han text", {"你好。", "世界"}, {}, 0, true},
      {"full-width question mark, blanks after it", {"吗？ "}, {}, 0, true},
      {"hello . world", {" hello", ".", "world"}, {}, 1, false},
      {"hello . World", {" hello", ".", " World"}, {}, 1, true},
      {"a dot at the end of the finals stands", {" hello", "."}, {}, 1, true},
      {"the next piece may be a partial", {" hello", "!"}, {" again"}, 1, true},
      {"a partial glued to the dot", {" hello", "?"}, {"again"}, 1, false},
      {"the next piece is not a word", {" hello", "."}, {" ..."}, 1, false},
      {"the next piece is empty", {" hello", ".", ""}, {}, 1, false},
      {"a word with its dot is no weak end", {" hello."}, {" World"}, 0, false},
      {"a digit after the dot", {" costs", ".", " 5"}, {}, 1, true},
      {"a comma ends nothing", {" hello", ","}, {" World"}, 1, false},
      {"past the finals", {" hello"}, {}, 3, false},
  };
  for (const EndCase& c : cases) {
    std::vector<Piece> partials;
    // Partials go in a vector because the function takes them as a span, while the finals are a
    // deque.
    for (const std::string& text : c.partials) partials.push_back(Piece{.text = text});
    EXPECT_EQ(sentence_end_piece(pieces(c.finals), partials, c.piece), c.ends) << c.name;
  }
}

TEST(AbbreviationDot, KnowsTitlesAndSpelledLetters) {
  struct Case {
    std::vector<std::string> finals;
    std::size_t piece;
    bool dot;
  };
  // These rows call the abbreviation rule directly, so a true here means the dot does not end a
  // sentence. " . " counts as a dot because the piece is trimmed before it is compared, and ".x"
  // does not.
  const std::vector<Case> cases = {
      {{" Mrs", "."}, 1, true},
      {{" PROF", "."}, 1, true},  // lower-cased before the look-up
      {{" dog", "."}, 1, false},
      {{"."}, 0, false},
      {{" U", ".", "S", "."}, 3, true},
      {{" I", "."}, 1, false},                   // a letter without a dot before it
      {{" U", ".", "S", ".", " We"}, 3, false},  // a sentence opener follows
      {{" Mt", ".", " Everest"}, 1, true},
      {{" Mt", ".", "The"}, 1, true},  // no blank before the opener
      {{" St", " . "}, 1, true},
      {{" St", ".x"}, 1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(abbreviation_dot(pieces(c.finals), c.piece), c.dot) << c.finals[0];
}

}  // namespace
}  // namespace tavro::cloud
