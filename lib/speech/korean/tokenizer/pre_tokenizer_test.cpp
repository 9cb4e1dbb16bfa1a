#include "speech/korean/tokenizer/pre_tokenizer.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

using ::testing::ElementsAreArray;

TEST(PreTokenizer, PatternIsTheTrainedOne) { EXPECT_EQ(kPreTokenizerPattern.size(), 110U); }

struct CutCase {
  const char* name;
  std::string text;
  std::vector<std::string> pieces;
};

TEST(PreTokenizer, CutsWordsContractionsDigitsPunctuationAndSpaces) {
  const CutCase cases[] = {
      {"a space joins the next word", "Hello world", {"Hello", " world"}},
      {"contraction", "don't", {"don", "'t"}},
      {"contraction in capitals", "I'LL", {"I", "'LL"}},
      {"three spaces before a word", "   word", {"  ", " word"}},
      {"spaces at the end", "hi   ", {"hi", "   "}},
      {"digits one by one", "a 123", {"a", " ", "1", "2", "3"}},
      {"punctuation run with its space and line ends", "ok !?\n\nnext", {"ok", " !?\n\n", "next"}},
      {"new lines after spaces", "a  \n b", {"a", "  \n", " b"}},
      {"Hangul", "네, 알겠습니다.", {"네", ",", " 알겠습니다", "."}},
      {"empty", "", {}},
  };
  const auto cutter = PreTokenizer::compile();
  ASSERT_TRUE(cutter) << cutter.error().message;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pieces = cutter->pieces(c.text);
    EXPECT_THAT(std::vector<std::string>(pieces.begin(), pieces.end()), ElementsAreArray(c.pieces));
  }
}

TEST(PreTokenizer, ASearchTheEngineGivesUpOnLosesNoText) {
  // A match limit of 1 makes every search fail: each character then stands alone and the text is kept whole.
  // Ending the cut at the first failed search instead would leave this line without a single piece, so the voice
  // would speak nothing of it (and of a longer line, nothing after the failure).
  const auto cutter = PreTokenizer::compile({.match_limit = 1});
  ASSERT_TRUE(cutter) << cutter.error().message;
  const auto pieces = cutter->pieces("Hi 네!");
  EXPECT_THAT(std::vector<std::string>(pieces.begin(), pieces.end()),
              ElementsAreArray(std::vector<std::string>{"H", "i", " ", "네", "!"}));
}

}  // namespace
}  // namespace tavro::speech
