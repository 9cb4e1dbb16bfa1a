#include "settings/phrases.h"

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::app::settings {

void settings_list_tidy(std::vector<std::string>& phrases) {
  if (phrases.size() > kMaxQuickPhrases) phrases.resize(kMaxQuickPhrases);
  for (std::string& phrase : phrases) {
    std::string tidy;
    for (const std::string_view word : base::split_at_white_space(phrase)) {
      if (!tidy.empty()) tidy += ' ';
      tidy += word;
    }
    phrase = phrase_cut(tidy);
  }
  while (!phrases.empty() && phrases.back().empty()) phrases.pop_back();
}

std::string phrase_cut(std::string_view text) {
  // Cut first, then trim: a blank that the cut leaves last must go too.
  return std::string(base::trim_white_space_end(base::utf8_prefix(text, kMaxPhraseCharacters)));
}

}  // namespace tavro::app::settings
