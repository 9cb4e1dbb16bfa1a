// White space steps of the checks and the prompt builders: Unicode White_Space, not only ASCII blanks, so
// that a no-break space or an ideographic space (U+3000) separates and trims like a plain one.
#pragma once

#include <string_view>
#include <vector>

#include "translate/internal/glossary_chars.h"

namespace tavro::translate::internal {

// trim_space_end / trim_space_start: `text` without White_Space at its end / at its start; views of `text`.
// (trim_space, at both ends, is in "translate/internal/glossary_chars.h".)
std::string_view trim_space_end(std::string_view text);
std::string_view trim_space_start(std::string_view text);

// space_words: the maximal runs of characters that are not White_Space, in order (views of `text`).
std::vector<std::string_view> space_words(std::string_view text);

// non_space_count: the number of characters of `text` that are not White_Space.
std::size_t non_space_count(std::string_view text);

// is_hangul: a Hangul syllable (U+AC00..U+D7A3) or a compatibility jamo (U+3131..U+318E), the characters
// that holds_hangul ("translate/internal/glossary_chars.h") looks for.
bool is_hangul(char32_t cp);

}  // namespace tavro::translate::internal
