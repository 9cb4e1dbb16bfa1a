/*
 * Spells a word by looking up one character at a time in the pronunciation map.
 */
#include "speech/g2p/en/spelling.h"

#include "base/text.h"

namespace tavro::speech {

std::string spell_letters(const PronunciationMap& map, std::string_view word) {
  std::string out;
  std::string key;
  for (std::size_t at = 0; at < word.size();) {
    const base::CodePoint cp = base::next_code_point(word, at);
    at += cp.size;
    key.clear();
    // Capitals are the keys for letters, so "b" finds the reading of "B".
    base::append_utf8(key, base::is_ascii_lower(cp.value) ? cp.value - U'a' + U'A' : cp.value);
    if (const auto reading = map.find(key)) out += *reading;
  }
  return out;
}

}  // namespace tavro::speech
