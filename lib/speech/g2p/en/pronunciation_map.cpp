/*
 * Stores readings under their exact spelling and leaves case to lexicon_lookup, which makes up to
 * three exact lookups.
 */
#include "speech/g2p/en/pronunciation_map.h"

#include <algorithm>
#include <utility>

#include "base/unicode.h"

namespace tavro::speech {

void PronunciationMap::insert(std::string word, std::string reading) {
  if (reading.empty()) return;
  // The length is taken before the move below, which may leave `word` empty.
  longest_word_bytes_ = std::max(longest_word_bytes_, word.size());
  readings_.insert_or_assign(std::move(word), std::move(reading));
}

std::optional<std::string_view> PronunciationMap::find(std::string_view word) const {
  // Rejects overlong words without searching the map.
  if (word.size() > longest_word_bytes_) return std::nullopt;
  const auto found = readings_.find(word);
  if (found == readings_.end()) return std::nullopt;
  return std::string_view(found->second);
}

std::optional<std::string_view> lexicon_lookup(const PronunciationMap& map, std::string_view word) {
  if (auto reading = map.find(word)) return reading;
  std::string lower = base::to_lower(word);
  if (auto reading = map.find(lower)) return reading;
  // Only ASCII a to z is capitalised, since the next line changes a single byte.
  if (lower.empty() || lower[0] < 'a' || lower[0] > 'z') return std::nullopt;
  lower[0] = static_cast<char>(lower[0] - 'a' + 'A');
  return map.find(lower);
}

}  // namespace tavro::speech
