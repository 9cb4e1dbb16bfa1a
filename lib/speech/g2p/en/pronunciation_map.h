// The English pronunciation map: words exactly as the voice's dictionaries write them (case and apostrophes
// kept) to their phoneme strings, and lexicon_lookup, the one way the English reader asks it about a word.
//
//   PronunciationMap map;
//   map.insert("Paris", "pˈɛɹɪs");
//   lexicon_lookup(map, "PARIS");   // "pˈɛɹɪs": tried as written, lower-cased, then capitalised
//
// Filled once when the reader is built (dictionaries.h) and only read afterwards, from any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/text_hash.h"

namespace tavro::speech {

class PronunciationMap {
 public:
  // insert: sets the reading of `word`, replacing the one it had. An empty reading is never stored: the
  // dictionaries leave such words out.
  void insert(std::string word, std::string reading);

  // find: the reading of exactly `word`, or nothing. The view lives as long as the map.
  std::optional<std::string_view> find(std::string_view word) const;

  // longest_word_bytes: the length in bytes of the longest word held, so that readers can skip pieces of
  // text that no word can match.
  std::size_t longest_word_bytes() const { return longest_word_bytes_; }

  std::size_t size() const { return readings_.size(); }

 private:
  base::TextMap<std::string> readings_;
  std::size_t longest_word_bytes_ = 0;
};

// lexicon_lookup: the reading of `word` as written, else of its full Unicode lower-casing, else of the
// lower-cased word with its first character upper-cased when that character is an ASCII letter a to z;
// nothing when none of them is held. The view lives as long as `map`.
std::optional<std::string_view> lexicon_lookup(const PronunciationMap& map, std::string_view word);

}  // namespace tavro::speech
