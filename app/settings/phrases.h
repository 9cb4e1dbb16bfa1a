// Tidying the quick phrases: the list the caption window offers, bounded in count and length.
//
//   std::vector<std::string> phrases = {" \ta  b ", "", ""};
//   tavro::app::settings::settings_list_tidy(phrases);  // {"a b"}
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::app::settings {

inline constexpr std::size_t kMaxQuickPhrases = 6;
inline constexpr std::size_t kMaxPhraseCharacters = 120;

// settings_list_tidy: tidies `phrases` in place: keeps the first kMaxQuickPhrases; in each, every run of white
// space becomes one blank and white space at both ends goes, then at most the first kMaxPhraseCharacters
// characters (code points) stay, without white space at the end of the cut; finally empty phrases at the end of
// the list are removed (an empty phrase followed by a non-empty one stays).
void settings_list_tidy(std::vector<std::string>& phrases);

// phrase_cut: the first kMaxPhraseCharacters characters of `text`, without white space at the end of the cut
// (the one length rule of a phrase, kept or said).
std::string phrase_cut(std::string_view text);

}  // namespace tavro::app::settings
