// The byte-pair encoder of the prompt: how text is cut into pieces, and how pieces merge by rank.
#include "asr/whisper/bpe.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::asr {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> split(std::string_view text) {
  std::vector<std::string> out;
  for (const auto piece : split_pieces(text)) out.emplace_back(piece);
  return out;
}

TEST(SplitPieces, CutsRunsOfOneClassAndGivesALastSpaceToTheWord) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"  a", {" ", " a"}},  // two spaces then a letter
      {"Hello world", {"Hello", " world"}},
      {"don't", {"don", "'", "t"}},  // an apostrophe is a piece of its own
      {"\tword", {"\t", "word"}},    // a tab keeps the word from its space
      {"a \nb", {"a", " \n", "b"}},  // a white-space run not ending in U+0020
      {"12kg", {"12", "kg"}},
      {"x  ", {"x", "  "}},  // trailing spaces stay together
      {" \u00bfQu\u00e9?", {" \u00bf", "Qu\u00e9", "?"}},
      {"\ud55c\uad6d\uc5b4 \ub9d0", {"\ud55c\uad6d\uc5b4", " \ub9d0"}},
      {"a\xff\xfez", {"a", "\xff\xfe", "z"}},  // invalid bytes are "other"
      {"\u3000a", {"\u3000", "a"}},            // an ideographic space is white space but not U+0020
  };
  for (const auto& c : cases) EXPECT_EQ(split(c.text), c.pieces) << c.text;
}

// A table in which lower ids merge first.
Ranks table() {
  std::vector<std::string> pieces(300);
  for (int b = 0; b < 256; ++b) pieces[static_cast<std::size_t>(b)] = std::string(1, static_cast<char>(b));
  pieces[256] = " K";
  pieces[257] = "ot";
  pieces[258] = " Kot";
  pieces[259] = "lin";
  pieces[260] = "li";
  pieces[261] = " Kotlin";
  pieces[262] = "in";
  return ranks_from_pieces(pieces);
}

TEST(BpeEncode, MergesTheLowestRankedPairFirst) {
  const Ranks ranks = table();
  EXPECT_THAT(bpe_encode(" Kotlin", ranks), ElementsAre(261));
  // "li" (260) merges before "in" (262): "l" "i" "n" → "li" "n"; "lin" (259) then joins them.
  EXPECT_THAT(bpe_encode("lin", ranks), ElementsAre(259));
  EXPECT_THAT(bpe_encode("Kot", ranks), ElementsAre('K', 257));
  EXPECT_THAT(bpe_encode("", ranks), IsEmpty());
  EXPECT_THAT(bpe_encode("  a", ranks), ElementsAre(' ', ' ', 'a'));
}

TEST(BpeEncode, TheLeftmostPairWinsATie) {
  std::vector<std::string> pieces = {"a", "aa"};
  const Ranks ranks = ranks_from_pieces(pieces);
  EXPECT_THAT(bpe_encode("aaa", ranks), ElementsAre(1, 0));
}

TEST(BpeEncode, SymbolsWithoutAnIdAreLeftOut) {
  const Ranks ranks = ranks_from_pieces(std::vector<std::string>{"", "a", "b"});
  EXPECT_THAT(bpe_encode("a?b", ranks), ElementsAre(1, 2));
  EXPECT_THAT(bpe_encode("\xe2\x82\xac", ranks), IsEmpty());
}

TEST(RanksFromPieces, SkipsEmptyEntriesAndLetTheHigherIdWin) {
  const Ranks ranks = ranks_from_pieces(std::vector<std::string>{"", "x", "y", "x"});
  EXPECT_EQ(ranks.size(), 2u);
  EXPECT_EQ(ranks.find(std::string_view("x"))->second, 3u);
}

}  // namespace
}  // namespace tavro::asr
