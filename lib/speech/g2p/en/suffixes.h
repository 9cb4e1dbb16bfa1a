// suffix_phonemes: an English word the dictionaries lack read as a stem they hold and a regular ending:
// plurals, third persons and possessives (-s, -'s, -es), past forms (-ed), -ing and -ly.
//
//   // with "stop" read "stˈɑp":
//   suffix_phonemes(map, "stopped");   // "stˈɑpt": the doubled p undone, t after a voiceless sound
//
// The ending's sound follows the stem's last sound: after f k p t θ a plural is s, after s z ʃ ʒ ʤ ʧ it is
// ᵻz, else z; after f k p s ʃ ʧ θ a past is t, after d t it is ᵻd, else d.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "speech/g2p/en/pronunciation_map.h"

namespace tavro::speech {

// suffix_phonemes: the reading of the lower-cased `word` as a stem and an ending, trying in order (lengths
// in bytes):
//   1. "'s", else "s": the stem without it, of at least 2 bytes: stem + s, ᵻz or z;
//   2. "es": the stem without it, of at least 2 bytes: stem + ᵻz;
//   3. "ed": the stem without it, then the stem + "e", then the stem with a doubled last letter undone (a stem
//      of at least 3 characters whose last two are equal loses the last), each of more than 1 byte:
//      stem + t, ᵻd or d;
//   4. "ing" (a word of at least 3 bytes): the same three stems: stem + ɪŋ;
//   5. "ly": the stem without it, of at least 3 bytes: stem + li.
// Stems are found with lexicon_lookup; the first reading found is returned. Nothing when none is. Never
// fails.
std::optional<std::string> suffix_phonemes(const PronunciationMap& map, std::string_view word);

}  // namespace tavro::speech
