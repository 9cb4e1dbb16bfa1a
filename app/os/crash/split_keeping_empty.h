// split_keeping_empty: `text` cut at every character of `separators`, every run kept (empty ones too, from doubled,
// leading or trailing separators): the privacy filter reads event lines and source paths this way, so that
// nothing is skipped over unseen.
#pragma once

#include <string_view>
#include <vector>

namespace tavro::app::os {

inline std::vector<std::string_view> split_keeping_empty(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> runs;
  std::size_t start = 0;
  while (true) {
    const std::size_t cut = text.find_first_of(separators, start);
    if (cut == std::string_view::npos) {
      runs.push_back(text.substr(start));
      return runs;
    }
    runs.push_back(text.substr(start, cut - start));
    start = cut + 1;
  }
}

}  // namespace tavro::app::os
