// SpanishG2p: the Spanish reader of the built-in voice, by rule alone: no dictionary, no data files, nothing
// held. Numbers, money and percentages become Spanish words first (numbers.h), then every word is read by
// the letter rules (word_reading.h).
//
//   SpanishG2p spanish;
//   spanish.phonemize("la boca, de 3 años");   // "la βˈoka, de tɾˈes ˈaɲos"
//
// The softening of b, d and ɡ carries from one word to the next and stops at kept punctuation.
#pragma once

#include <string>
#include <string_view>

#include "speech/g2p/g2p.h"

namespace tavro::speech {

class SpanishG2p final : public G2p {
 public:
  std::string phonemize(std::string_view text) const override;
};

// spanish_phonemize: the phoneme string of `text` (SpanishG2p's phonemize). Never fails; words with no
// sound are left out.
std::string spanish_phonemize(std::string_view text);

}  // namespace tavro::speech
