#include "speech/korean/tokenizer/merge.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <queue>
#include <string>

#include "base/text.h"

namespace tavro::speech {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

std::vector<std::string_view> characters(std::string_view piece) {
  std::vector<std::string_view> out;
  for (std::size_t at = 0; at < piece.size();) {
    const std::size_t size = std::max<std::size_t>(base::next_code_point(piece, at).size, 1);
    out.push_back(piece.substr(at, size));
    at += size;
  }
  return out;
}

// Symbol: one part of the piece being merged, linked to its neighbours. Merged-away parts have size 0.
struct Symbol {
  std::size_t begin = 0;
  std::size_t size = 0;
  std::size_t prev = kNone;
  std::size_t next = kNone;
};

// Candidate: an adjacent pair as it was when queued; stale once either side has grown or gone.
struct Candidate {
  std::size_t rank = 0;
  std::size_t left = 0;  // index of the left symbol: symbols keep the text's order, so lower is further left
  std::size_t right = 0;
  std::size_t left_size = 0;
  std::size_t right_size = 0;

  bool operator>(const Candidate& other) const { return rank != other.rank ? rank > other.rank : left > other.left; }
};

class Rank {
 public:
  explicit Rank(const MergeRanks& ranks) : ranks_(ranks) {}
  std::optional<std::size_t> of(std::string_view left, std::string_view right) {
    key_.assign(left).append(1, ' ').append(right);
    const auto found = ranks_.find(key_);
    if (found == ranks_.end()) return std::nullopt;
    return found->second;
  }

 private:
  const MergeRanks& ranks_;
  std::string key_;  // reused, so that a lookup allocates only for a longer key
};

}  // namespace

std::vector<std::string_view> bpe_merge(std::string_view piece, const MergeRanks& ranks) {
  const std::vector<std::string_view> chars = characters(piece);
  if (chars.size() < 2) return chars;
  std::vector<Symbol> symbols(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) {
    symbols[i] = {static_cast<std::size_t>(chars[i].data() - piece.data()), chars[i].size(), i == 0 ? kNone : i - 1,
                  i + 1 == chars.size() ? kNone : i + 1};
  }
  const auto text = [&](std::size_t i) { return piece.substr(symbols[i].begin, symbols[i].size); };
  Rank rank(ranks);
  std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> queue;
  const auto offer = [&](std::size_t left) {
    if (left == kNone || symbols[left].next == kNone) return;
    const std::size_t right = symbols[left].next;
    if (const auto r = rank.of(text(left), text(right))) {
      queue.push({*r, left, right, symbols[left].size, symbols[right].size});
    }
  };
  for (std::size_t i = 0; i + 1 < symbols.size(); ++i) offer(i);
  while (!queue.empty()) {
    const Candidate best = queue.top();
    queue.pop();
    Symbol& left = symbols[best.left];
    if (left.size != best.left_size || left.next != best.right || symbols[best.right].size != best.right_size) {
      continue;
    }
    Symbol& right = symbols[best.right];
    left.size += right.size;
    left.next = right.next;
    if (right.next != kNone) symbols[right.next].prev = best.left;
    right.size = 0;
    offer(left.prev);
    offer(best.left);
  }
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i != kNone; i = symbols[i].next) out.push_back(text(i));
  return out;
}

}  // namespace tavro::speech
