#include "numguard/tokens.h"

#include "base/text.h"
#include "base/unicode.h"
#include "numguard/internal/guard_text.h"

namespace tavro::numguard {
namespace internal {
namespace {

bool is_trimmed(char32_t c) { return c == U'\'' || c == U'.' || c == U':' || c == U'\u2019'; }

bool is_token_char(char32_t c) {
  if (c < 0x80) return base::is_ascii_letter(c) || base::is_ascii_digit(c) || is_trimmed(c);
  if (c == U'\u2019') return true;
  return (c >= 0xAA && base::is_alphabetic(c)) || (c >= 0xB2 && base::is_number(c));
}

}  // namespace

GuardText::GuardText(std::string_view text) : chars(text), lowered(text) {
  const std::size_t n = chars.size();
  tokens.reserve(n / 4 + 4);
  for (std::size_t i = 0; i < n;) {
    if (!is_token_char(chars[i])) {
      ++i;
      continue;
    }
    std::size_t first = i;
    std::size_t last = i;
    while (last < n && is_token_char(chars[last])) ++last;
    i = last;
    while (first < last && is_trimmed(chars[first])) ++first;
    while (last > first && is_trimmed(chars[last - 1])) --last;
    if (first == last) continue;
    tokens.push_back(GuardTextToken{lowered.slice(chars.offset(first), chars.offset(last)), first, last});
  }
}

}  // namespace internal

}  // namespace tavro::numguard
