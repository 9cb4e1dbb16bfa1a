// Common runs of two sequences (words or characters), found in linear time with a suffix automaton, for
// the similarity counts of drafts and the repeat check. Comparing every element of one sequence with every
// element of the other would make a long caption line cost the square of its length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavro::translate::internal {

// SuffixAutomaton: the automaton of every substring of a sequence of symbols. Built in time and memory
// linear in the sequence.
class SuffixAutomaton {
 public:
  static constexpr std::uint32_t kRoot = 0;
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  explicit SuffixAutomaton(std::span<const std::uint32_t> text);

  // next: the state after `symbol`, or kNone.
  std::uint32_t next(std::uint32_t state, std::uint32_t symbol) const;
  std::uint32_t link(std::uint32_t state) const { return states_[state].link; }
  std::uint32_t length(std::uint32_t state) const { return states_[state].length; }
  // first_end: the position (in the text) of the last symbol of the first occurrence of the state's strings.
  std::uint32_t first_end(std::uint32_t state) const { return states_[state].first_end; }

 private:
  struct State {
    std::uint32_t length = 0;
    std::uint32_t link = kNone;
    std::uint32_t first_end = 0;
    std::vector<std::uint32_t> symbols;  // the symbols that have a transition, to copy them into a clone
  };
  static std::uint64_t key(std::uint32_t state, std::uint32_t symbol) {
    return (static_cast<std::uint64_t>(state) << 32) | symbol;
  }
  void set(std::uint32_t state, std::uint32_t symbol, std::uint32_t to);
  void extend(std::uint32_t symbol, std::uint32_t position);

  std::vector<State> states_;
  std::unordered_map<std::uint64_t, std::uint32_t> transitions_;
  std::uint32_t last_ = kRoot;
};

// matched_elements: the Ratcliff/Obershelp count of `a` and `b`: the length of their longest common run
// (among equally long ones the one that ends first in `a`, then first in `b`), plus the counts of the parts
// before it and of the parts after it. 0 when either is empty. The parts examined may add up to `budget`
// elements; past it the count found so far is returned (never more than the full count).
std::size_t matched_elements(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b, std::size_t budget);

// mark_common_runs: sets marks[i] for every position i of `a` that lies in a run of at least `min_run`
// elements that also occurs in `b`. `marks` has a.size() entries.
void mark_common_runs(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b, std::size_t min_run,
                      std::vector<bool>& marks);

// WordSymbols: gives each distinct word one symbol, so that word lists can be compared as symbol lists.
class WordSymbols {
 public:
  std::vector<std::uint32_t> symbols(std::span<const std::string_view> words);

 private:
  std::unordered_map<std::string_view, std::uint32_t> ids_;
};

}  // namespace tavro::translate::internal
