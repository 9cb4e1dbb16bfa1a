// Text measures shared by the caption path and the notes: how much a text weighs when written in scripts
// of very different density, and whether a few listed words make up only a small share of a line. A
// Korean syllable or a Chinese character carries about as much as a short Latin word, so it weighs more.
//
//   text_weight("Q3 budget");                       // 8: letters and digits count 1, the space 0
//   text_weight("예산");                            // 6: wide characters count 3
//   terms_share_small("the budget is final", {"budget"});   // 6 of 16: true
//
//   cut_to_bytes("안녕하세요", 7);                   // "안녕": a third syllable would need 9 bytes
//
// Pure functions over UTF-8 (invalid bytes weigh nothing); any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavro::engine {

// kSmallShare: the largest share of a text's weight that `terms_share_small` still calls small.
inline constexpr float kSmallShare = 0.4f;

// is_wide_char: U+1100-U+11FF, U+3040-U+30FF, U+3400-U+4DBF, U+4E00-U+9FFF, U+AC00-U+D7AF or U+F900-U+FAFF
// (Hangul jamo and syllables, kana, CJK ideographs).
bool is_wide_char(char32_t cp);

// text_weight: 3 for each letter or digit (the Unicode Alphabetic or Numeric property) that is wide, 1 for
// every other letter or digit, 0 for everything else (spaces, punctuation, symbols).
std::uint64_t text_weight(std::string_view text);

// terms_share_small: whether the listed terms that occur in `text` (exact, case-sensitive substring; a
// term listed twice counts twice) weigh at most 0.4 of the text (a text of weight 0 counts as 1), compared
// in single precision.
bool terms_share_small(std::string_view text, std::span<const std::string> terms);

// cut_to_bytes: the longest start of `text` of at most `max_bytes` bytes that ends at a character boundary
// (an invalid byte counts as one character); a view into `text`.
std::string_view cut_to_bytes(std::string_view text, std::size_t max_bytes);

}  // namespace tavro::engine
