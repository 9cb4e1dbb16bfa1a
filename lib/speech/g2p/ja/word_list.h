// The Japanese word list ("ja_words.txt"): words written as the text writes them (kanji and kana) whose
// morphemes are spoken as one word. Where consecutive kana items together write an entry, they become one
// item, the longest entry first:
//
//   WordList words = word_list_load("今日は\n");
//   merge_word_list({{"今日", Kana, "きょー"}, {"は", Kana, "わ"}}, words);   // {"今日は", Kana, "きょーわ"}
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "base/text_hash.h"
#include "speech/g2p/ja/reading_item.h"

namespace tavro::speech {

// The word list's file name in the voice folder.
inline constexpr std::string_view kJapaneseWordsFile = "ja_words.txt";

// WordList: the entries, and the length in bytes of the longest, which bounds the joins worth trying.
struct WordList {
  base::TextSet entries;
  std::size_t longest_bytes = 0;
};

// word_list_load: the entries of a word list text: its lines (ended by a line feed, or a carriage return
// and line feed) trimmed of white space at both ends, blank ones left out.
WordList word_list_load(std::string_view text);

// merge_word_list: `items` with every run of consecutive Kana items whose surfaces, joined, write an entry
// of `words` made one Kana item (surfaces joined, readings joined). Scanning from the start, at each item
// the longest join of at least two items that is an entry wins and the scan goes on after it; items that
// join nothing are kept as they are.
std::vector<ReadingItem> merge_word_list(std::vector<ReadingItem> items, const WordList& words);

}  // namespace tavro::speech
