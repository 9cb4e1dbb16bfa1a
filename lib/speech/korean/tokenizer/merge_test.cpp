/*
 * Checks the byte-pair merge against hand-worked parts and against a slower reference loop. The
 * fixed cases build a small rank table from a list of pairs and compare the merged parts in order.
 * The random case grows its own rank tables and expects the same parts from both implementations,
 * so it covers orders of merging that the fixed cases do not.
 */
#include "speech/korean/tokenizer/merge.h"

#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "speech/testing/merge_reference.h"

namespace tavro::speech {
namespace {

using ::testing::ElementsAre;

// The place in the list is the rank, so the pair written first merges first.
MergeRanks ranks_of(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  MergeRanks ranks;
  std::size_t rank = 0;
  for (const auto& [left, right] : pairs) ranks[merge_key(left, right)] = rank++;
  return ranks;
}

std::vector<std::string> strings(const std::vector<std::string_view>& views) { return {views.begin(), views.end()}; }

// In "aaa" both pairs have rank 0: the left one gives aa + a, and (aa, a) has no rank.
TEST(BpeMerge, TheLeftmostOfEqualPairsMergesFirst) {
  const MergeRanks ranks = ranks_of({{"a", "a"}});
  EXPECT_THAT(strings(bpe_merge("aaa", ranks)), ElementsAre("aa", "a"));
  EXPECT_THAT(testing::bpe_merge_reference("aaa", ranks), ElementsAre("aa", "a"));
  EXPECT_THAT(strings(bpe_merge("aaaa", ranks)), ElementsAre("aa", "aa"));
}

TEST(BpeMerge, TheLowestRankMergesFirstAndMergedPartsMergeOn) {
  // (b, c) outranks (a, b): "abc" becomes a + bc, and (a, bc) then joins them.
  const MergeRanks ranks = ranks_of({{"b", "c"}, {"a", "b"}, {"a", "bc"}});
  EXPECT_THAT(strings(bpe_merge("abc", ranks)), ElementsAre("abc"));
  // Without a c only (a, b) applies, and (ab, d) has no rank.
  EXPECT_THAT(strings(bpe_merge("abd", ranks)), ElementsAre("ab", "d"));
  EXPECT_THAT(strings(bpe_merge("\u0120w\u00e9", ranks_of({{"\u0120", "w"}}))), ElementsAre("\u0120w", "\u00e9"));
  EXPECT_TRUE(bpe_merge("", ranks).empty());
  EXPECT_THAT(strings(bpe_merge("x", ranks)), ElementsAre("x"));
}

// Random pieces over a small alphabet, with random merges of single letters and of earlier merges' results, give
// the same parts from the heap and from the straightforward loop.
TEST(BpeMerge, HeapAndStraightforwardLoopAgreeOnRandomText) {
  std::mt19937 random(90);
  const std::string letters = "abcd";
  for (int round = 0; round < 40; ++round) {
    std::vector<std::string> known = {"a", "b", "c", "d"};
    MergeRanks ranks;
    const int merges = std::uniform_int_distribution<int>(1, 30)(random);
    for (int m = 0; m < merges; ++m) {
      // The range is rebuilt in each pass because `known` grows, which lets later merges join
      // earlier results.
      std::uniform_int_distribution<std::size_t> pick(0, known.size() - 1);
      const std::string left = known[pick(random)];
      const std::string right = known[pick(random)];
      // A pair drawn again takes the later rank, leaving a gap in the ranks.
      ranks.insert_or_assign(merge_key(left, right), static_cast<std::size_t>(m));
      known.push_back(left + right);
    }
    for (int text = 0; text < 20; ++text) {
      std::string piece;
      // Length 0 is included, so empty pieces are compared too.
      const int length = std::uniform_int_distribution<int>(0, 60)(random);
      for (int i = 0; i < length; ++i) piece += letters[std::uniform_int_distribution<std::size_t>(0, 3)(random)];
      SCOPED_TRACE(piece);
      EXPECT_EQ(strings(bpe_merge(piece, ranks)), testing::bpe_merge_reference(piece, ranks));
    }
  }
}

}  // namespace
}  // namespace tavro::speech
