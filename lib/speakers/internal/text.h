// Character-level helpers of name spotting over UTF-8 text (which callers have made valid): Unicode white space,
// first and last characters, lower case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavro::speakers::internal {

// all_space: true for an empty text or one of Unicode white space only.
bool all_space(std::string_view text);

// first_char / last_char: the first / last code point; nullopt for an empty text.
std::optional<char32_t> first_char(std::string_view text);
std::optional<char32_t> last_char(std::string_view text);

// lower: the full lower-case mapping (root rules).
std::string lower(std::string_view text);

// chars: the code points of `text`.
std::u32string chars(std::string_view text);

// starts_upper: the first character is an upper-case letter (A–Z or any Unicode upper-case letter).
bool starts_upper(std::string_view text);

// strip_possessive: without a final "'s" or "’s".
std::string_view strip_possessive(std::string_view word);
bool ends_possessive(std::string_view word);

// valid_text: `text` itself when it is valid UTF-8, else its repaired copy (each invalid part U+FFFD).
std::string valid_text(std::string_view text);

}  // namespace tavro::speakers::internal
