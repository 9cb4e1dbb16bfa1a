// White space steps of the checks and the prompt builders beside base's trims and split ("base/unicode.h"):
// Unicode White_Space, not only ASCII blanks, so that a no-break space or an ideographic space (U+3000)
// separates like a plain one.
#pragma once

#include <string_view>
#include <vector>

#include "translate/internal/glossary_chars.h"

namespace tavro::translate::internal {

// non_space_count: the number of characters of `text` that are not White_Space.
std::size_t non_space_count(std::string_view text);

// is_hangul: a Hangul syllable (U+AC00..U+D7A3) or a compatibility jamo (U+3131..U+318E), the characters
// that holds_hangul ("translate/internal/glossary_chars.h") looks for.
bool is_hangul(char32_t cp);

}  // namespace tavro::translate::internal
