/*
 * Folds the text once and each usable phrase in turn, and answers at the first entry that matches,
 * by repetition or, when starred, by prefix.
 */
#include "translate/text/word_list.h"

#include <string>

#include "translate/text/check_words.h"

namespace tavro::translate {

bool word_list_match(std::string_view text, std::span<const std::string_view> phrases, bool prefix_mode) {
  const std::string folded = folded_alnum(text);
  if (folded.empty()) return false;
  for (std::string_view entry : phrases) {
    if (entry.ends_with('*')) {
      if (!prefix_mode) continue;
      const std::string stem = folded_alnum(entry.substr(0, entry.size() - 1));
      if (!stem.empty() && folded.starts_with(stem)) return true;
      continue;
    }
    const std::string fold = folded_alnum(entry);
    // The empty test must come first, or the remainder would divide by zero. A length that is no
    // whole multiple cannot be a repetition.
    if (fold.empty() || folded.size() % fold.size() != 0) continue;
    bool repeated = true;
    for (std::size_t at = 0; at < folded.size() && repeated; at += fold.size()) {
      repeated = folded.compare(at, fold.size(), fold) == 0;
    }
    if (repeated) return true;
  }
  return false;
}

}  // namespace tavro::translate
