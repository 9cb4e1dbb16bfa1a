// Characters of a text for the text-to-phoneme readers: decoding to code points (invalid bytes read as
// U+FFFD, so every reader sees repaired text) and back, and the ASCII classes the reading rules name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// is_full_width_ascii: the full-width Latin letters and digits, ％ and ．, which the readers of Japanese and
// Mandarin fold to the ASCII character 0xFEE0 below them (kFullWidthOffset).
constexpr bool is_full_width_ascii(char32_t c) {
  return (c >= U'\uFF21' && c <= U'\uFF3A') || (c >= U'\uFF41' && c <= U'\uFF5A') ||
         (c >= U'\uFF10' && c <= U'\uFF19') || c == U'\uFF05' || c == U'\uFF0E';
}
inline constexpr char32_t kFullWidthOffset = 0xFEE0;

// trim_white_space: `text` without Unicode White_Space (spaces, line breaks, U+00A0, U+3000 ...) at either
// end; the result views `text`.
std::string_view trim_white_space(std::string_view text);

// split_lines: the lines of a data file's text, each ended by a line feed (a carriage return before it
// belongs to the ending) or by the end of the text; views into `text`. A text ending in a line feed has no
// empty last line.
std::vector<std::string_view> split_lines(std::string_view text);

// split_at_white_space: the pieces of `text` between runs of Unicode White_Space, empty pieces dropped;
// views into `text`.
std::vector<std::string_view> split_at_white_space(std::string_view text);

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
