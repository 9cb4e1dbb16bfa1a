/*
 * Walks the text one code point at a time and stops at the first that is white space or a control;
 * bytes that do not decode are stepped over.
 */
#include "models/internal/white_space.h"

#include <cstddef>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::models::internal {
namespace {

bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

bool holds_white_space_or_control(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, at);
    if (cp.valid && (base::is_white_space(cp.value) || is_control(cp.value))) return true;
    at += cp.size;
  }
  return false;
}

}  // namespace tavro::models::internal
