#include "core/rules/report_safe_text.h"

#include <algorithm>

namespace tavro::app::core {

bool report_safe_text(std::string_view text) {
  constexpr std::size_t kLongest = 32;
  constexpr std::string_view kMarks = " ._:()+-";
  if (text.empty() || text.size() > kLongest) return false;
  return std::ranges::all_of(text, [&](char c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter || (c >= '0' && c <= '9') || kMarks.find(c) != std::string_view::npos;
  });
}

}  // namespace tavro::app::core
