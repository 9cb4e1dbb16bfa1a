#include "translate/internal/spaces.h"

#include "base/text.h"
#include "translate/internal/chars.h"

namespace tavro::translate::internal {

std::string_view trim_space_start(std::string_view text) { return skip_space(text); }

std::string_view trim_space_end(std::string_view text) {
  std::size_t end = 0;
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint c = base::next_code_point(text, at);
    at += c.size;
    if (!is_space(c.value)) end = at;
  }
  return text.substr(0, end);
}

std::vector<std::string_view> space_words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = std::string_view::npos;
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint c = base::next_code_point(text, at);
    if (!is_space(c.value)) {
      if (start == std::string_view::npos) start = at;
    } else if (start != std::string_view::npos) {
      out.push_back(text.substr(start, at - start));
      start = std::string_view::npos;
    }
    at += c.size;
  }
  if (start != std::string_view::npos) out.push_back(text.substr(start));
  return out;
}

std::size_t non_space_count(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint c = base::next_code_point(text, at);
    if (!is_space(c.value)) ++n;
    at += c.size;
  }
  return n;
}

bool is_hangul(char32_t cp) { return is_hangul_syllable(cp) || (cp >= 0x3131 && cp <= 0x318E); }

}  // namespace tavro::translate::internal
