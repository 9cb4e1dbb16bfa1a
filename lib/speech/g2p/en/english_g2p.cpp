/*
 * Reads a line of English as phonemes: the text is split into tokens, each word is replaced by its
 * reading, and the tokens are joined again. A word is first tried as an article, which needs a
 * look at the next token, and otherwise goes to the general word reader. Phonemizing only reads
 * the map, which is loaded before the reader is built.
 */
#include "speech/g2p/en/english_g2p.h"

#include <utility>
#include <vector>

#include "base/text.h"
#include "speech/g2p/en/dictionaries.h"
#include "speech/g2p/en/vowels.h"
#include "speech/g2p/en/word_phonemes.h"
#include "speech/g2p/join_tokens.h"
#include "speech/g2p/split_words.h"

namespace tavro::speech {
namespace {

constexpr char32_t kReducedSchwa = U'ᵊ';  // U+1D4A

// An empty reading, or one of stress marks alone, gives false, so "the" before a word that nothing
// reads is "ðə".
bool begins_with_vowel_sound(std::string_view reading) {
  for (std::size_t at = 0; at < reading.size();) {
    const base::CodePoint cp = base::next_code_point(reading, at);
    if (cp.value == kPrimaryStress || cp.value == kSecondaryStress) {
      at += cp.size;
      continue;
    }
    return is_english_vowel(cp.value) || cp.value == kReducedSchwa;
  }
  return false;
}

// article_reading: the reading of "the" or "a" by the word after it (none: `next` is null), or nothing for
// any other word.
std::optional<std::string> article_reading(const PronunciationMap& map, std::string_view word, const Word* next) {
  if (word == "the" || word == "The") {
    // The next word is read by word_phonemes and not as an article, so a run such as "the the the"
    // looks one word ahead each time and does not recurse.
    if (next != nullptr && begins_with_vowel_sound(word_phonemes(map, next->text))) return "ði";
    return "ðə";
  }
  if ((word == "a" || word == "A") && next != nullptr) return "ɐ";
  return std::nullopt;
}

}  // namespace

std::string EnglishG2p::phonemize(std::string_view text) const { return english_phonemize(*this, text); }

Result<EnglishG2p> english_g2p_new(const std::filesystem::path& folder) {
  PronunciationMap map = TAVRO_TRY(english_dictionaries_load(folder));
  return EnglishG2p(std::move(map));
}

std::string english_phonemize(const EnglishG2p& g2p, std::string_view text) {
  const std::vector<Token> words = split_words(text);
  std::vector<Token> read;
  read.reserve(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    const Word* word = std::get_if<Word>(&words[i]);
    if (word == nullptr) {
      read.push_back(words[i]);
      continue;
    }
    // Null at the last token and before punctuation, which is how "the, end" gets "ðə".
    const Word* next = i + 1 < words.size() ? std::get_if<Word>(&words[i + 1]) : nullptr;
    std::optional<std::string> reading = article_reading(g2p.map(), word->text, next);
    read.emplace_back(Word{reading ? std::move(*reading) : word_phonemes(g2p.map(), word->text)});
  }
  return join_tokens(std::move(read));
}

}  // namespace tavro::speech
