#include "settings/internal/white_space.h"

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::app::settings::internal {

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = std::string_view::npos;
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, at);
    const bool blank = cp.valid && base::is_white_space(cp.value);
    if (blank && start != std::string_view::npos) {
      words.push_back(text.substr(start, at - start));
      start = std::string_view::npos;
    } else if (!blank && start == std::string_view::npos) {
      start = at;
    }
    at += cp.size;
  }
  if (start != std::string_view::npos) words.push_back(text.substr(start));
  return words;
}

std::string_view trim_white_space(std::string_view text) {
  const auto words = split_white_space(text);
  if (words.empty()) return text.substr(0, 0);
  const std::size_t begin = static_cast<std::size_t>(words.front().data() - text.data());
  const std::size_t end = static_cast<std::size_t>(words.back().data() - text.data()) + words.back().size();
  return text.substr(begin, end - begin);
}

}  // namespace tavro::app::settings::internal
