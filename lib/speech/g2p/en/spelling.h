// spell_letters: an English word read letter by letter, the way short capitals such as "FBI" are spoken.
#pragma once

#include <string>
#include <string_view>

#include "speech/g2p/en/pronunciation_map.h"

namespace tavro::speech {

// spell_letters: the map's readings of the characters of `word`, run together with no space. Each character
// is looked up as one key: an ASCII letter upper-cased ("b" as "B"), any other character as it is; a
// character the map does not hold is skipped, so "" when none is held. Never fails.
std::string spell_letters(const PronunciationMap& map, std::string_view word);

}  // namespace tavro::speech
