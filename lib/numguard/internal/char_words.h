// Tables of words written in code points (Korean, Chinese and Japanese words, signs), found in a text by their
// first character: a character that starts no word of a table is passed over with one look-up, and only one that
// does is compared with the table's words.
//
//   constexpr FirstChars kStarts = first_chars(kKoreanWords);   // each row has a `word`
//   if (kStarts.may_start(chars[i])) { ... compare the words ... }
//   const std::uint64_t present = words_anywhere(text, kKoreanWords, kStarts);   // bit k: row k occurs
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace tavro::numguard::internal {

// FirstChars: a set of characters, folded onto 1024 bits: may_start never misses a character of the set, and
// rarely answers true for another (the caller's comparison then finds nothing).
class FirstChars {
 public:
  constexpr void add(char32_t c) { bits_[(c >> 6) & 15] |= std::uint64_t{1} << (c & 63); }
  constexpr bool may_start(char32_t c) const { return ((bits_[(c >> 6) & 15] >> (c & 63)) & 1) != 0; }

 private:
  std::array<std::uint64_t, 16> bits_{};
};

constexpr std::u32string_view word_of(std::u32string_view word) { return word; }
template <class Row>
constexpr std::u32string_view word_of(const Row& row) {
  return row.word;
}

// first_chars: the first characters of a table's words (rows with a `word`, or the words themselves).
template <class Table>
constexpr FirstChars first_chars(const Table& table) {
  FirstChars starts;
  for (const auto& row : table) {
    if (!word_of(row).empty()) starts.add(word_of(row).front());
  }
  return starts;
}

// words_anywhere: which words of `table` (at most 64) occur in `text`, as bits in table order: what a search of
// the text for each word answers, in one pass over the text.
template <class Table>
std::uint64_t words_anywhere(std::u32string_view text, const Table& table, const FirstChars& starts) {
  std::uint64_t found = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!starts.may_start(text[i])) continue;
    const std::u32string_view rest = text.substr(i);
    std::size_t k = 0;
    for (const auto& row : table) {
      if (rest.starts_with(word_of(row))) found |= std::uint64_t{1} << k;
      ++k;
    }
  }
  return found;
}

}  // namespace tavro::numguard::internal
