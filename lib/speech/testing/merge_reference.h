// For tests and the benchmark: byte-pair merging by the straightforward loop, the reference bpe_merge must
// agree with. Every pass looks up every adjacent pair and merges the one of lowest rank (the leftmost of equal
// ranks); quadratic in the piece's length.
//
//   bpe_merge_reference("aaa", ranks);   // with (a, a) ranked: {"aa", "a"}
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "speech/korean/tokenizer/tables.h"

namespace tavro::speech::testing {

inline std::vector<std::string> bpe_merge_reference(std::string_view piece, const MergeRanks& ranks) {
  std::vector<std::string> parts;
  for (std::size_t at = 0; at < piece.size();) {
    const std::size_t size = std::max<std::size_t>(base::next_code_point(piece, at).size, 1);
    parts.emplace_back(piece.substr(at, size));
    at += size;
  }
  while (parts.size() >= 2) {
    std::optional<std::size_t> best_rank;
    std::size_t best = 0;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      const auto found = ranks.find(merge_key(parts[i], parts[i + 1]));
      if (found != ranks.end() && (!best_rank || found->second < *best_rank)) {
        best_rank = found->second;
        best = i;
      }
    }
    if (!best_rank) break;
    parts[best] += parts[best + 1];
    parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(best) + 1);
  }
  return parts;
}

}  // namespace tavro::speech::testing
