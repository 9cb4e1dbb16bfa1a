/*
 * Turns Chinese text, with other text mixed in, into one phoneme string. The text is folded and
 * passed through read_numbers first, then cut into Han and other runs. Han runs are segmented into
 * words that are looked up as pinyin syllables, while the rest goes through split_words. Both
 * kinds add to one token list in text order, and join_tokens sets the spaces between them.
 */
#include "speech/g2p/zh/mandarin_g2p.h"

#include "base/text.h"
#include "speech/g2p/data_file.h"
#include "speech/g2p/join_tokens.h"
#include "speech/g2p/split_words.h"
#include "speech/g2p/zh/numerals.h"
#include "speech/g2p/zh/segment.h"
#include "speech/g2p/zh/text_folds.h"

namespace tavro::speech {
namespace {

// TextPiece: a maximal run of Han characters or of other characters.
struct TextPiece {
  bool han = false;
  // A view into the text given to han_runs, which must outlive the piece; mandarin_phonemize holds
  // that text in a local for the whole loop.
  std::string_view text;
};

std::vector<TextPiece> han_runs(std::string_view text) {
  std::vector<TextPiece> pieces;
  std::size_t start = 0;
  bool han = false;
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, at);
    const bool this_han = is_han(cp.value);
    // The test at > start keeps the initial value of han, which describes no character yet, from
    // closing an empty piece when the text opens with a Han character.
    if (at > start && this_han != han) {
      pieces.push_back({han, text.substr(start, at - start)});
      start = at;
    }
    han = this_han;
    at += cp.size;
  }
  if (start < text.size()) pieces.push_back({han, text.substr(start)});
  return pieces;
}

}  // namespace

std::string MandarinG2p::phonemize(std::string_view text) const { return mandarin_phonemize(*this, text); }

Result<MandarinG2p> mandarin_g2p_new(const std::filesystem::path& folder) {
  const std::string characters_text = TAVRO_TRY(read_data_file(folder, kCharacterReadingsFile, kDataFileMaxBytes));
  CharacterTable characters = character_table_load(characters_text);
  character_table_fix(characters);
  const std::string phrases_text = TAVRO_TRY(read_data_file(folder, kPhraseReadingsFile, kDataFileMaxBytes));
  PhraseTable phrases = phrase_table_load(phrases_text);
  const std::string frequencies_text = TAVRO_TRY(read_data_file(folder, kWordFrequenciesFile, kDataFileMaxBytes));
  return MandarinG2p(std::move(characters), std::move(phrases), frequency_table_load(frequencies_text));
}

std::vector<PinyinSyllable> char_readings(const CharacterTable& characters, std::string_view word) {
  std::vector<PinyinSyllable> syllables;
  for (const char32_t c : base::code_points(word)) {
    // A character without an entry is left out, so the result can be shorter than the word, or
    // empty.
    if (const auto found = characters.find(c); found != characters.end()) syllables.push_back(found->second);
  }
  return syllables;
}

// A phrase entry wins over the single characters, so a character that is read differently inside a
// certain word gets the reading it has there.
std::vector<PinyinSyllable> word_syllables(const MandarinG2p& g2p, std::string_view word) {
  // The phrase table holds only words of two or more characters.
  if (const auto found = g2p.phrases().find(word); found != g2p.phrases().end()) return found->second;
  return char_readings(g2p.characters(), word);
}

std::string mandarin_phonemize(const MandarinG2p& g2p, std::string_view text) {
  const std::string numbered = read_numbers(fold_full_width(text));
  std::vector<Token> tokens;
  for (const TextPiece& piece : han_runs(numbered)) {
    if (!piece.han) {
      for (Token& token : split_words(map_cjk_brackets(piece.text))) tokens.push_back(std::move(token));
      continue;
    }
    for (const std::string_view word : segment_han(piece.text, g2p.frequencies(), g2p.phrases())) {
      std::string ipa;
      for (const PinyinSyllable& syllable : word_syllables(g2p, word)) ipa += pinyin_ipa(syllable);
      // A word without syllables still becomes a token with empty text, which join_tokens skips
      // without adding a space.
      tokens.emplace_back(Word{std::move(ipa)});
    }
  }
  return join_tokens(std::move(tokens));
}

}  // namespace tavro::speech
