// The characters of a text with their places, the Hangul syllable steps, and small string steps shared by the
// text checks of this library. What a letter, a digit, white space or a lower-cased word is, is base's
// ("base/unicode.h", "base/text.h"), so that every check agrees. Invalid bytes read as U+FFFD, which is no
// letter or digit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace tavro::translate::internal {

// One character of a text: its code point and the bytes [at, at + size) it takes.
struct Char {
  char32_t cp = 0;
  std::size_t at = 0;
  std::size_t size = 0;
};

// chars: the characters of `text` in order.
std::vector<Char> chars(std::string_view text);

// first_char / last_char: the first or last character of a non-empty `text` ({0, 0, 0} when empty).
Char first_char(std::string_view text);
Char last_char(std::string_view text);

inline bool is_ascii_alnum(char32_t cp) { return base::is_ascii_letter(cp) || base::is_ascii_digit(cp); }
// is_ascii_punct: the 32 characters U+0021-U+002F, U+003A-U+0040, U+005B-U+0060, U+007B-U+007E.
inline bool is_ascii_punct(char32_t cp) {
  return (cp >= 0x21 && cp <= 0x2F) || (cp >= 0x3A && cp <= 0x40) || (cp >= 0x5B && cp <= 0x60) ||
         (cp >= 0x7B && cp <= 0x7E);
}

// Hangul syllables U+AC00..U+D7A3 and the conjoining jamo that match_fold writes for them.
inline constexpr char32_t kFirstSyllable = 0xAC00;
inline constexpr char32_t kLastSyllable = 0xD7A3;
inline bool is_hangul_syllable(char32_t cp) { return cp >= kFirstSyllable && cp <= kLastSyllable; }
// syllable_final: the final consonant index (0 = none, 8 = ㄹ) of a Hangul syllable.
inline unsigned syllable_final(char32_t cp) { return static_cast<unsigned>(cp - kFirstSyllable) % 28; }
inline bool is_leading_jamo(char32_t cp) { return cp >= 0x1100 && cp <= 0x1112; }
inline bool is_vowel_jamo(char32_t cp) { return cp >= 0x1161 && cp <= 0x1175; }
inline bool is_trailing_jamo(char32_t cp) { return cp >= 0x11A8 && cp <= 0x11C2; }

// trim_non_alphanumeric: `text` without its leading and trailing characters that are not
// base::is_letter_or_digit; a view of `text`, empty when it holds no letter or digit.
std::string_view trim_non_alphanumeric(std::string_view text);
// skip_non_alphanumeric: `text` without its leading characters that are not base::is_letter_or_digit.
std::string_view skip_non_alphanumeric(std::string_view text);

// push_folded_alnum: appends every base::is_letter_or_digit character of `run`, lower-cased (full mapping, per
// character).
void push_folded_alnum(std::string_view run, std::string& out);

// replace_all: replaces every non-overlapping occurrence of `phrase`, searched from the left, by
// `replacement`; returns how many there were. An empty phrase replaces nothing.
std::size_t replace_all(std::string& text, std::string_view phrase, std::string_view replacement);
// mask_with_dot: replace_all with the katakana middle dot "・", which no negation joins across.
std::size_t mask_with_dot(std::string& text, std::string_view phrase);
// count_occurrences: the non-overlapping occurrences of a non-empty `phrase` in `text`, from the left.
std::size_t count_occurrences(std::string_view text, std::string_view phrase);

// is_one_of: `word` equals one of `list` (whole strings).
inline bool is_one_of(std::string_view word, std::span<const std::string_view> list) {
  for (std::string_view entry : list) {
    if (word == entry) return true;
  }
  return false;
}
inline bool is_one_of(std::string_view word, std::initializer_list<std::string_view> list) {
  return is_one_of(word, std::span<const std::string_view>(list.begin(), list.size()));
}
// SortedWordSet: a fixed list looked up as a whole-string set (sorted once, searched by halves), for the long
// stop-word lists that every word of a text is compared with.
class SortedWordSet {
 public:
  explicit SortedWordSet(std::span<const std::string_view> words) : words_(words.begin(), words.end()) {
    std::sort(words_.begin(), words_.end());
  }
  bool contains(std::string_view word) const { return std::binary_search(words_.begin(), words_.end(), word); }

 private:
  std::vector<std::string_view> words_;
};

// starts_with_one_of / ends_with_one_of: `word` begins / ends with one of `list`.
bool starts_with_one_of(std::string_view word, std::span<const std::string_view> list);
inline bool starts_with_one_of(std::string_view word, std::initializer_list<std::string_view> list) {
  return starts_with_one_of(word, std::span<const std::string_view>(list.begin(), list.size()));
}
bool ends_with_one_of(std::string_view word, std::span<const std::string_view> list);
inline bool ends_with_one_of(std::string_view word, std::initializer_list<std::string_view> list) {
  return ends_with_one_of(word, std::span<const std::string_view>(list.begin(), list.size()));
}
// contains_one_of: `text` holds one of `list` as a substring.
bool contains_one_of(std::string_view text, std::initializer_list<std::string_view> list);

// join: the words joined by `separator`.
std::string join(std::span<const std::string_view> words, std::string_view separator);

}  // namespace tavro::translate::internal
