#include "speech/g2p/es/spanish_g2p.h"

#include <optional>
#include <vector>

#include "base/text.h"
#include "speech/g2p/digit_runs.h"
#include "speech/g2p/es/numbers.h"
#include "speech/g2p/es/word_reading.h"
#include "speech/g2p/join_tokens.h"
#include "speech/g2p/number_token.h"
#include "speech/g2p/split_words.h"

namespace tavro::speech {
namespace {

// pieces_at_spaces: `text` cut at every space (U+0020), empty pieces kept, as the reading of a word's
// spoken words wants them: a piece that says nothing still ends the softening before it.
std::vector<std::string_view> pieces_at_spaces(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t at = 0;
  while (true) {
    const std::size_t space = text.find(' ', at);
    pieces.push_back(text.substr(at, space == std::string_view::npos ? std::string_view::npos : space - at));
    if (space == std::string_view::npos) return pieces;
    at = space + 1;
  }
}

// spoken_words: the words a split word is read as: a number written out, or its letters and digit runs
// apart with each digit run written out.
std::vector<std::string> spoken_words(std::string_view word) {
  const std::string expanded = starts_number(word) ? spanish_number(word) : split_digit_runs(word);
  std::vector<std::string> words;
  for (const std::string_view piece : pieces_at_spaces(expanded)) {
    const std::string text = base::is_all_ascii_digits(piece) ? spanish_number(piece) : std::string(piece);
    for (const std::string_view spoken : pieces_at_spaces(text)) words.emplace_back(spoken);
  }
  return words;
}

}  // namespace

std::string SpanishG2p::phonemize(std::string_view text) const { return spanish_phonemize(text); }

std::string spanish_phonemize(std::string_view text) {
  std::vector<Token> out;
  std::optional<char32_t> previous;
  for (Token& token : split_words(text)) {
    if (std::holds_alternative<Punct>(token)) {
      out.push_back(std::move(token));
      previous.reset();
      continue;
    }
    for (const std::string& word : spoken_words(std::get<Word>(token).text)) {
      std::string phonemes = spanish_word_phonemes(word, previous);
      previous = phonemes.empty() ? std::nullopt : std::optional(base::last_code_point(phonemes).value);
      out.emplace_back(Word{std::move(phonemes)});
    }
  }
  return join_tokens(std::move(out));
}

}  // namespace tavro::speech
