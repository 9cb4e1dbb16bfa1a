#include "translate/internal/common_runs.h"

namespace tavro::translate::internal {

SuffixAutomaton::SuffixAutomaton(std::span<const std::uint32_t> text) {
  states_.reserve(2 * text.size() + 1);
  transitions_.reserve(3 * text.size());
  states_.push_back(State{});
  for (std::size_t i = 0; i < text.size(); ++i) extend(text[i], static_cast<std::uint32_t>(i));
}

std::uint32_t SuffixAutomaton::next(std::uint32_t state, std::uint32_t symbol) const {
  const auto found = transitions_.find(key(state, symbol));
  return found == transitions_.end() ? kNone : found->second;
}

void SuffixAutomaton::set(std::uint32_t state, std::uint32_t symbol, std::uint32_t to) {
  const auto [it, added] = transitions_.try_emplace(key(state, symbol), to);
  if (added) {
    states_[state].symbols.push_back(symbol);
  } else {
    it->second = to;
  }
}

void SuffixAutomaton::extend(std::uint32_t symbol, std::uint32_t position) {
  const auto cur = static_cast<std::uint32_t>(states_.size());
  states_.push_back(State{states_[last_].length + 1, kNone, position, {}});
  std::uint32_t p = last_;
  while (p != kNone && next(p, symbol) == kNone) {
    set(p, symbol, cur);
    p = states_[p].link;
  }
  if (p == kNone) {
    states_[cur].link = kRoot;
  } else {
    const std::uint32_t q = next(p, symbol);
    if (states_[p].length + 1 == states_[q].length) {
      states_[cur].link = q;
    } else {
      const auto clone = static_cast<std::uint32_t>(states_.size());
      states_.push_back(State{states_[p].length + 1, states_[q].link, states_[q].first_end, {}});
      const std::vector<std::uint32_t> symbols = states_[q].symbols;
      for (std::uint32_t s : symbols) set(clone, s, next(q, s));
      while (p != kNone && next(p, symbol) == q) {
        set(p, symbol, clone);
        p = states_[p].link;
      }
      states_[q].link = clone;
      states_[cur].link = clone;
    }
  }
  last_ = cur;
}

namespace {

// The longest run of a that occurs in the automaton's text: for each end i in order, the longest suffix of
// a[..i] found in it; a longer one replaces the best only when strictly longer.
struct LongestRun {
  std::size_t length = 0;
  std::size_t a_end = 0;  // last element, in a
  std::size_t b_end = 0;  // last element, in the automaton's text
};

LongestRun longest_run(std::span<const std::uint32_t> a, const SuffixAutomaton& b) {
  LongestRun best;
  std::uint32_t state = SuffixAutomaton::kRoot;
  std::size_t length = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    while (state != SuffixAutomaton::kRoot && b.next(state, a[i]) == SuffixAutomaton::kNone) {
      state = b.link(state);
      length = b.length(state);
    }
    const std::uint32_t to = b.next(state, a[i]);
    if (to == SuffixAutomaton::kNone) {
      length = 0;
      continue;
    }
    state = to;
    ++length;
    // Every string of one state ends at the same places, so the state's first end is the first end of the
    // matched suffix too.
    if (length > best.length) best = {length, i, b.first_end(state)};
  }
  return best;
}

}  // namespace

std::size_t matched_elements(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b, std::size_t budget) {
  struct Range {
    std::size_t a_from, a_to, b_from, b_to;
  };
  std::size_t matched = 0;
  std::size_t spent = 0;
  std::vector<Range> todo{{0, a.size(), 0, b.size()}};
  while (!todo.empty()) {
    const Range r = todo.back();
    todo.pop_back();
    if (r.a_from >= r.a_to || r.b_from >= r.b_to) continue;
    spent += (r.a_to - r.a_from) + (r.b_to - r.b_from);
    if (spent > budget) break;
    const SuffixAutomaton index(b.subspan(r.b_from, r.b_to - r.b_from));
    const LongestRun run = longest_run(a.subspan(r.a_from, r.a_to - r.a_from), index);
    if (run.length == 0) continue;
    matched += run.length;
    const std::size_t a_end = r.a_from + run.a_end + 1;
    const std::size_t b_end = r.b_from + run.b_end + 1;
    todo.push_back({r.a_from, a_end - run.length, r.b_from, b_end - run.length});
    todo.push_back({a_end, r.a_to, b_end, r.b_to});
  }
  return matched;
}

void mark_common_runs(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b, std::size_t min_run,
                      std::vector<bool>& marks) {
  if (a.empty() || b.empty()) return;
  const SuffixAutomaton index(b);
  // The longest suffix of a[..i] found in b covers every shorter run that ends at i, and its marks
  // [i - length + 1, i] go into a difference array, so that marking stays linear.
  std::vector<int> starts(a.size() + 1, 0);
  std::uint32_t state = SuffixAutomaton::kRoot;
  std::size_t length = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    while (state != SuffixAutomaton::kRoot && index.next(state, a[i]) == SuffixAutomaton::kNone) {
      state = index.link(state);
      length = index.length(state);
    }
    const std::uint32_t to = index.next(state, a[i]);
    if (to == SuffixAutomaton::kNone) {
      length = 0;
      continue;
    }
    state = to;
    ++length;
    if (length >= min_run) {
      ++starts[i + 1 - length];
      --starts[i + 1];
    }
  }
  int open = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    open += starts[i];
    if (open > 0) marks[i] = true;
  }
}

std::vector<std::uint32_t> WordSymbols::symbols(std::span<const std::string_view> words) {
  std::vector<std::uint32_t> out;
  out.reserve(words.size());
  for (std::string_view word : words) {
    const auto [it, added] = ids_.try_emplace(word, static_cast<std::uint32_t>(ids_.size()));
    out.push_back(it->second);
  }
  return out;
}

}  // namespace tavro::translate::internal
