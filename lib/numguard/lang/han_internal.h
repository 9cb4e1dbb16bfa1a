// What the Chinese and Japanese readers share beyond "numguard/lang/han_text.h": count words and prefix
// tests over code points.
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "numguard/internal/chars.h"
#include "numguard/model.h"

namespace tavro::numguard::internal {

// CountWord: a word that is a number by itself (ふたつ, 俩).
struct CountWord {
  std::u32string_view word;
  double value;
};

// chinese_count_words: 俩 2, 倆 2, 仨 3 (both Chinese readers).
inline std::span<const CountWord> chinese_count_words() {
  static constexpr CountWord kWords[] = {{U"俩", 2}, {U"倆", 2}, {U"仨", 3}};
  return kWords;
}

// begins_with_any: whether `text` begins with one of `words`.
inline bool begins_with_any(std::u32string_view text, std::span<const std::u32string_view> words) {
  return std::any_of(words.begin(), words.end(), [&](std::u32string_view w) { return text.starts_with(w); });
}

// append_count_items: for each of `words` in order that occurs anywhere in `chars`, one item (its word,
// its value, unit None).
inline void append_count_items(std::u32string_view chars, std::span<const CountWord> words,
                               std::vector<NumberItem>& items) {
  for (const CountWord& w : words) {
    if (chars.find(w.word) != std::u32string_view::npos) {
      items.push_back(NumberItem{base::utf32_to_utf8(w.word), {}, w.value, NumberUnit::None});
    }
  }
}

// append_count_values: for each of `words` in order that occurs anywhere in `chars`, its value.
inline void append_count_values(std::u32string_view chars, std::span<const CountWord> words,
                                std::vector<double>& values) {
  for (const CountWord& w : words) {
    if (chars.find(w.word) != std::u32string_view::npos) values.push_back(w.value);
  }
}

}  // namespace tavro::numguard::internal
