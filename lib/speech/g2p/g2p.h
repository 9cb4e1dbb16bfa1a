// G2p: the text-to-phoneme interface of the built-in voice. The voice does not read letters: it reads a
// phoneme string, UTF-8 text in its symbol alphabet with one character per symbol, words one space apart,
// kept punctuation as itself (spaced as join_tokens says), stress written ˈ (primary) and ˌ (secondary)
// before the stressed vowel, never beginning or ending with white space.
//
//   EnglishG2p english = TAVRO_TRY(english_g2p_new(voice_folder));   // "speech/g2p/en/english_g2p.h"
//   std::unique_ptr<G2p> reader = std::make_unique<EnglishG2p>(std::move(english));
//   std::string phonemes = reader->phonemize("The cat sat.");         // e.g. "ðə kˈæt sˈæt."
//
// One object per language: EnglishG2p (g2p/en/, built from the voice folder's dictionaries), SpanishG2p
// (g2p/es/, holding nothing), JapaneseG2p (g2p/ja/, MeCab over the folder's IPADIC and its word list) and
// MandarinG2p (g2p/zh/, the folder's character, phrase and word-frequency tables). The voice owns its reader for its
// whole life. A reader never changes after it is built and phonemize only reads it, so one object serves any number of
// threads at once.
#pragma once

#include <string>
#include <string_view>

namespace tavro::speech {

class G2p {
 public:
  virtual ~G2p() = default;

  // phonemize: the phoneme string of the whole of `text` (any bytes: invalid UTF-8 is read as U+FFFD). Never
  // fails: what the reader cannot read it leaves out, so the result may be empty.
  virtual std::string phonemize(std::string_view text) const = 0;
};

}  // namespace tavro::speech
