// Byte-pair merging of one piece: its characters are joined pair by pair, the pair of lowest rank first and the
// leftmost of equal ranks, until no adjacent pair has a rank.
//
//   bpe_merge("Ġworld", ranks);             // {"Ġworld"} when every step has a rank
//   bpe_merge("aaa", ranks);                // with (a, a) ranked: {"aa", "a"}
#pragma once

#include <string_view>
#include <vector>

#include "speech/korean/tokenizer/tables.h"

namespace tavro::speech {

// bpe_merge: the merged parts of `piece` (UTF-8), as views into it, in order. A heap of adjacent pairs keeps
// each merge at O(log n), so a piece of thousands of characters costs little more than its length; it merges
// in exactly the order of the straightforward loop that merges the lowest-ranked pair once per pass.
std::vector<std::string_view> bpe_merge(std::string_view piece, const MergeRanks& ranks);

}  // namespace tavro::speech
