/*
 * Loads a list of written words and joins neighbouring kana items whose surfaces spell one of
 * them. The merge is a greedy scan from left to right: at each item it gathers the longest
 * candidate surface once, then shortens it item by item until an entry matches. An item once
 * joined is not tried again, so an early join can use up the start of a later, longer one.
 */
#include "speech/g2p/ja/word_list.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::speech {

WordList word_list_load(std::string_view text) {
  WordList words;
  for (const std::string_view line : base::split_lines(text)) {
    const std::string_view entry = base::trim_white_space(line);
    if (entry.empty()) continue;
    words.entries.emplace(entry);
    words.longest_bytes = std::max(words.longest_bytes, entry.size());
  }
  return words;
}

std::vector<ReadingItem> merge_word_list(std::vector<ReadingItem> items, const WordList& words) {
  std::vector<ReadingItem> merged;
  merged.reserve(items.size());
  std::size_t at = 0;
  while (at < items.size()) {
    // The joins worth trying: consecutive Kana items whose surfaces are no longer than the longest entry.
    std::string surface;
    std::vector<std::size_t> ends;  // ends[n - 1]: the bytes of surface that n items make
    for (std::size_t i = at; i < items.size() && items[i].kind == ReadingKind::Kana; ++i) {
      if (surface.size() + items[i].surface.size() > words.longest_bytes) break;
      surface += items[i].surface;
      ends.push_back(surface.size());
    }
    std::size_t length = ends.size();
    for (; length >= 2; --length) {
      // Cutting at ends keeps to item borders, so an entry that stops inside an item does not
      // match. For 東, 京, 都 the ends are 3, 6 and 9 bytes, and 9 is tried first.
      if (words.entries.contains(std::string_view(surface).substr(0, ends[length - 1]))) break;
    }
    if (length < 2) {
      merged.push_back(std::move(items[at]));
      ++at;
      continue;
    }
    ReadingItem joined{"", ReadingKind::Kana, ""};
    for (std::size_t i = at; i < at + length; ++i) {
      joined.surface += items[i].surface;
      joined.text += items[i].text;
    }
    merged.push_back(std::move(joined));
    at += length;
  }
  return merged;
}

}  // namespace tavro::speech
