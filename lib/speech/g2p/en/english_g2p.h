// EnglishG2p: the English reader of the built-in voice. Its knowledge of pronunciation is one map filled
// from the voice's two US English dictionaries ("us_silver.json", then "us_gold.json" over it; see
// dictionaries.h); a word the map lacks is read by its ending, spelled, split as a compound or read by the
// letter rules (word_phonemes.h), and numbers are written out as words first (numbers.h).
//
//   EnglishG2p english = TAVRO_TRY(english_g2p_new(voice_folder));
//   english.phonemize("The end of a day.");   // "ði ˈɛnd ʌv ɐ dˈA." with those words in the dictionaries
//
// The articles are read by what follows them: "the" or "The" is "ði" before a word whose reading begins,
// after its stress marks, with a vowel (or ᵊ) and "ðə" otherwise, at the end and before punctuation; "a" or
// "A" before a word is "ɐ". Other forms ("THE") are ordinary words.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"
#include "speech/g2p/en/pronunciation_map.h"
#include "speech/g2p/g2p.h"

namespace tavro::speech {

class EnglishG2p final : public G2p {
 public:
  explicit EnglishG2p(PronunciationMap map) : map_(std::move(map)) {}

  std::string phonemize(std::string_view text) const override;

  const PronunciationMap& map() const { return map_; }

 private:
  PronunciationMap map_;
};

// english_g2p_new: the reader of the dictionaries in the voice folder `folder`. Fails as
// english_dictionaries_load does, with "{file}: {reason}" naming the file that could not be read.
[[nodiscard]] Result<EnglishG2p> english_g2p_new(const std::filesystem::path& folder);

// english_phonemize: the phoneme string of `text` (EnglishG2p's phonemize): split_words, each word read (the
// articles by what follows them), punctuation kept, join_tokens. Never fails; words nothing reads are left
// out.
std::string english_phonemize(const EnglishG2p& g2p, std::string_view text);

}  // namespace tavro::speech
