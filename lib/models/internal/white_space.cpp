#include "models/internal/white_space.h"

#include <cstddef>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::models::internal {
namespace {

bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

std::string_view trim_unicode(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const base::CodePoint cp = base::next_code_point(text, begin);
    if (!cp.valid || !base::is_white_space(cp.value)) break;
    begin += cp.size;
  }
  // The end of the last code point that is not white space.
  std::size_t end = begin;
  for (std::size_t at = begin; at < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, at);
    at += cp.size;
    if (!cp.valid || !base::is_white_space(cp.value)) end = at;
  }
  return text.substr(begin, end - begin);
}

bool holds_white_space_or_control(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, at);
    if (cp.valid && (base::is_white_space(cp.value) || is_control(cp.value))) return true;
    at += cp.size;
  }
  return false;
}

}  // namespace tavro::models::internal
