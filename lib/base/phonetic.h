// How alike two words sound and look: a phonetic sound code and the Ratcliff–Obershelp similarity. Used to
// find a known name or glossary term in a transcript that spells it otherwise. Pure functions; any thread.
//
//   tavro::base::sound_code("Robert") == tavro::base::sound_code("Rupert");   // both "6163"
//   tavro::base::similarity_ratio("minsoo", "minsu");                         // 8/11
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavro::base {

// sound_code: a code in the manner of American Soundex in which every letter is coded, the first one
// included: b f p v = 1, c g j k q s x z = 2, d t = 3, l = 4, m n = 5, r = 6, each written when it differs
// from the previous code; "h" and "w" keep the previous code, every other character (vowels, "y", digits,
// other scripts) clears it. At most four digits; "" when nothing is coded. Characters are lower-cased one
// by one with the full mapping first.
std::string sound_code(std::string_view text);

// common_run_count: the Ratcliff–Obershelp count of matching characters of `a` and `b`: the longest common
// run (the first found scanning `a` from its start and, for each position, `b` from its start; only a
// strictly longer run replaces one found before), plus the same count on the parts left of it and on the
// parts right of it. 0 when either is empty. Meant for names and words: the work grows with the product of
// the lengths times the number of runs found.
std::size_t common_run_count(std::u32string_view a, std::u32string_view b);

// similarity_ratio: 2 · common_run_count / (total characters) over the code points of two UTF-8 texts;
// 1 for two empty texts, 0 when nothing matches.
double similarity_ratio(std::string_view a, std::string_view b);

}  // namespace tavro::base
