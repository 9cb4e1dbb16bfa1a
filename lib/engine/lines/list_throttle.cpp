/*
 * Judges a list against the earlier outcomes before recording its own, so one pass blocks the next
 * nine calls.
 */
#include "engine/lines/list_throttle.h"

#include <algorithm>

namespace tavro::engine {

std::vector<std::string> flag_window_sum(FlagWindow& window, std::vector<std::string> list) {
  if (std::find(window.begin(), window.end(), true) != window.end()) list.clear();
  while (window.size() >= kFlagWindowSize) window.pop_front();
  window.push_back(!list.empty());
  return list;
}

}  // namespace tavro::engine
