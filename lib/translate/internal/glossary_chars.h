// Small text steps shared by the glossary readers, the matcher and the term finder: the letter-case classes
// of the glossary words and the lines of a glossary file (trimmed with base::trim_white_space).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tavro::translate::internal {

// is_upper_letter: ASCII "A" to "Z", or a character from U+00C0 up with the Uppercase property.
bool is_upper_letter(char32_t cp);
// is_lower_letter: ASCII "a" to "z", or a character from U+00AA up with the Lowercase property.
bool is_lower_letter(char32_t cp);
// starts_upper: the first character of `text` is an upper-case letter.
bool starts_upper(std::string_view text);
// holds_hangul: `text` holds a Hangul syllable (U+AC00..U+D7A3) or a compatibility jamo (U+3131..U+318E).
bool holds_hangul(std::string_view text);

// TextLine: one line of a glossary file, trimmed, with its 1-based number (every line counts).
struct TextLine {
  std::size_t number = 0;
  std::string_view text;
};

// text_lines: the non-blank lines of `text`, which may open with a UTF-8 byte-order mark (dropped) and
// whose lines end in a line feed, a carriage return before it being dropped; views of `text`.
std::vector<TextLine> text_lines(std::string_view text);

}  // namespace tavro::translate::internal
