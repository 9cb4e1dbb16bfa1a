#include "translate/internal/spaces.h"

#include "base/text.h"
#include "base/unicode.h"
#include "translate/internal/chars.h"

namespace tavro::translate::internal {

std::size_t non_space_count(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint c = base::next_code_point(text, at);
    if (!base::is_white_space(c.value)) ++n;
    at += c.size;
  }
  return n;
}

bool is_hangul(char32_t cp) { return is_hangul_syllable(cp) || (cp >= 0x3131 && cp <= 0x318E); }

}  // namespace tavro::translate::internal
