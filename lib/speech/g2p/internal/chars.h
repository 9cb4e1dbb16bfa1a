// Characters of a text for the text-to-phoneme readers: decoding to code points (invalid bytes read as
// U+FFFD, so every reader sees repaired text) and back, and the ASCII classes the reading rules name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::speech::internal {

// code_points: the code points of `text`; each maximal invalid subpart of the bytes becomes U+FFFD.
std::u32string code_points(std::string_view text);

// utf8_text: the UTF-8 form of `chars`.
std::string utf8_text(std::u32string_view chars);

// last_code_point: the last code point of `text`, U'\0' for an empty text.
char32_t last_code_point(std::string_view text);

constexpr bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_upper(char32_t c) { return c >= U'A' && c <= U'Z'; }
constexpr bool is_ascii_lower(char32_t c) { return c >= U'a' && c <= U'z'; }
constexpr bool is_ascii_letter(char32_t c) { return is_ascii_upper(c) || is_ascii_lower(c); }

// trim_white_space: `text` without Unicode White_Space (spaces, line breaks, U+00A0, U+3000 ...) at either
// end; the result views `text`.
std::string_view trim_white_space(std::string_view text);

// decimal_value: the value of `digits`, ASCII digits only (no sign, no separator); nothing when `digits` is
// empty, holds anything else or does not fit 64 bits.
std::optional<std::uint64_t> decimal_value(std::string_view digits);

// starts_number: whether `word` begins with "$" or an ASCII digit, the words the readers write out as numbers.
constexpr bool starts_number(std::string_view word) {
  return !word.empty() && (word[0] == '$' || is_ascii_digit(word[0]));
}

// is_all_ascii_digits: whether `text` is not empty and holds only the digits 0 to 9.
bool is_all_ascii_digits(std::string_view text);

}  // namespace tavro::speech::internal
