// Tidying the quick phrases: the list the caption window offers, bounded in count and length.
//
//   std::vector<std::string> phrases = {" \ta  b ", "", ""};
//   tavro::app::settings::settings_list_tidy(phrases);  // {"a b"}
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tavro::app::settings {

inline constexpr std::size_t kMaxQuickPhrases = 6;
inline constexpr std::size_t kMaxPhraseCharacters = 120;

// settings_list_tidy: tidies `phrases` in place: keeps the first kMaxQuickPhrases; in each, every run of white
// space becomes one blank and white space at both ends goes, then at most the first kMaxPhraseCharacters
// characters (code points) stay; finally empty phrases at the end of the list are removed (an empty phrase
// followed by a non-empty one stays).
void settings_list_tidy(std::vector<std::string>& phrases);

}  // namespace tavro::app::settings
