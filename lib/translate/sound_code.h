// Sound code: names that sound alike get the same code, so that a glossary name or a speaker's name can
// be found in a transcript that spells it otherwise.
//
//   sound_code("Robert") == sound_code("Rupert");  // both "6163"
//
// Pure function over UTF-8; any thread.
#pragma once

#include <string>
#include <string_view>

namespace tavro::translate {

// sound_code: a code in the manner of American Soundex in which every letter is coded, the first one
// included: b f p v = 1, c g j k q s x z = 2, d t = 3, l = 4, m n = 5, r = 6, each written when it differs
// from the previous code; "h" and "w" keep the previous code, every other character (vowels, "y", digits,
// other scripts) clears it. At most four digits; "" when nothing is coded. Characters are lower-cased one
// by one with the full mapping first.
std::string sound_code(std::string_view text);

}  // namespace tavro::translate
