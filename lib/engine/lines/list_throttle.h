// The throttle on the lists the heard path passes on: a line's unsure words reach the worker at most once in
// any ten consecutive lines, so that a recognizer unsure of everything does not mark every caption. The window
// remembers, for each of the last nine calls, whether it passed a list on; a call with an empty list counts
// like one whose list was dropped.
//
//   unsure = flag_window_sum(out.recent_word_flags, std::move(unsure));   // the list, or an empty one
//
// Lives with its owner's thread; no locks. Never holds more than kFlagWindowSize flags.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace tavro::engine {

inline constexpr std::size_t kFlagWindowSize = 9;

// FlagWindow: one flag per earlier call, oldest first: whether that call passed a non-empty list on.
using FlagWindow = std::deque<bool>;

// flag_window_sum: `list` when it is not empty and no flag of `window` is set, else an empty list; then drops
// the oldest flag when the window holds kFlagWindowSize and appends whether the result is not empty.
std::vector<std::string> flag_window_sum(FlagWindow& window, std::vector<std::string> list);

}  // namespace tavro::engine
