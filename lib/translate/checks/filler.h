// Filler lines: a recognized English or Korean line that holds nothing but hesitation sounds ("Ummm, uh...",
// "음... 음") is dropped before it is translated.
//
//   is_filler("Ummm, uh...", "en");  // true
//   is_filler("um okay", "en");      // false
//
// Pure functions over UTF-8; any thread.
#pragma once

#include <string>
#include <string_view>

namespace tavro::translate {

// collapse_repeats: `word` lower-cased (full mapping) with every character equal to the one kept before it
// dropped ("Ummm" -> "um", "음음음" -> "음").
std::string collapse_repeats(std::string_view word);

// is_filler: true when every piece of `text` (split at characters that are no letters, digits or "-",
// with "-" trimmed from both ends) is a filler word of `language` ("en": um, uh, uhm, hm, m, er, erm, phew,
// whew, sigh; "ko": 음, 으음, 흠, 엄, 후, 휴, 후우, 휴우, 후유, 하아, and a lone 하) after collapse_repeats.
// False for a text without pieces and for any language code other than "en" and "ko".
bool is_filler(std::string_view text, std::string_view language);

}  // namespace tavro::translate
