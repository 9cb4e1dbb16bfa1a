// Character classes of the recognition side's text rules: Unicode properties, never locale functions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::asr::internal {

// is_letter_or_digit: the Alphabetic property or a number category (Nd, Nl, No).
inline bool is_letter_or_digit(char32_t cp) {
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9');
  return base::is_alphabetic(cp) || base::is_number(cp);
}

inline bool is_ascii_digit(char32_t cp) { return cp >= '0' && cp <= '9'; }

// first_code_point / last_code_point: the first and last characters of `text`, 0 for the empty text.
// Invalid bytes decode as U+FFFD.
inline char32_t first_code_point(std::string_view text) {
  return text.empty() ? 0 : base::next_code_point(text, 0).value;
}
char32_t last_code_point(std::string_view text);

// trim_white_start / trim_white_end: `text` without White_Space characters at the start, at the end (at both
// ends is base::trim_white_space). Views into `text`.
std::string_view trim_white_start(std::string_view text);
std::string_view trim_white_end(std::string_view text);

// has_letter_or_digit: whether any character of `text` is a letter or digit.
bool has_letter_or_digit(std::string_view text);

// pieces_of: the non-empty runs of `text` between White_Space characters, as views into `text`.
std::vector<std::string_view> pieces_of(std::string_view text);

// code_point_count: the number of characters of `text` (each invalid subpart counts one).
std::size_t code_point_count(std::string_view text);

}  // namespace tavro::asr::internal
