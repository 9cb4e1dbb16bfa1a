// MandarinG2p: the Mandarin reader of the built-in voice, from three published data sets beside the voice
// model (tables.h). A line goes through five passes: full-width letters and digits folded to ASCII
// (text_folds.h); numbers written with digits replaced by Chinese numerals (numerals.h); the text cut into
// runs of Han characters and runs of everything else; each Han run segmented into words (segment.h), each
// word read from the phrase or character readings and made IPA (pinyin.h); the other runs split into words
// and punctuation by split_words, and all joined by join_tokens. Every syllable keeps the tone its reading
// gives it: no tone changes between neighbours.
//
//   MandarinG2p mandarin = TAVRO_TRY(mandarin_g2p_new(voice_folder));   // kMandarin.txt, pinyin.txt, dict.txt
//   mandarin.phonemize("你好，世界。");   // "ni↓xau↓, ʂɨ↘ʨje↘." with those readings
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "speech/g2p/g2p.h"
#include "speech/g2p/zh/pinyin.h"
#include "speech/g2p/zh/tables.h"

namespace tavro::speech {

class MandarinG2p final : public G2p {
 public:
  MandarinG2p(CharacterTable characters, PhraseTable phrases, FrequencyTable frequencies)
      : characters_(std::move(characters)), phrases_(std::move(phrases)), frequencies_(std::move(frequencies)) {}

  std::string phonemize(std::string_view text) const override;

  const CharacterTable& characters() const { return characters_; }
  const PhraseTable& phrases() const { return phrases_; }
  const FrequencyTable& frequencies() const { return frequencies_; }

 private:
  CharacterTable characters_;
  PhraseTable phrases_;
  FrequencyTable frequencies_;
};

// is_han: the Han characters of the reader: U+4E00 to U+9FFF, U+3400 to U+4DBF, U+F900 to U+FAFF and 〇.
constexpr bool is_han(char32_t c) {
  return (c >= U'\u4E00' && c <= U'\u9FFF') || (c >= U'\u3400' && c <= U'\u4DBF') ||
         (c >= U'\uF900' && c <= U'\uFAFF') || c == U'\u3007';
}

// mandarin_g2p_new: the reader of the voice folder `folder`: "kMandarin.txt" (with the four fixed readings
// laid over it), then "pinyin.txt", then "dict.txt". The first file that cannot be read fails the load with
// read_data_file's "{path}: {reason}"; lines that do not fit are skipped.
[[nodiscard]] Result<MandarinG2p> mandarin_g2p_new(const std::filesystem::path& folder);

// word_syllables: the syllables of one segmented word: a phrase's readings when the word (of two or more
// characters) is a phrase, else each character's reading (char_readings), a character without one silent.
std::vector<PinyinSyllable> word_syllables(const MandarinG2p& g2p, std::string_view word);

// char_readings: the reading of each character of `word` that has one, in order.
std::vector<PinyinSyllable> char_readings(const CharacterTable& characters, std::string_view word);

// mandarin_phonemize: the phoneme string of `text` (MandarinG2p's phonemize). Never fails; may be empty.
std::string mandarin_phonemize(const MandarinG2p& g2p, std::string_view text);

}  // namespace tavro::speech
