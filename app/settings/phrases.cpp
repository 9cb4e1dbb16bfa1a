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
    std::size_t at = 0;
    for (std::size_t count = 0; at < tidy.size() && count < kMaxPhraseCharacters; ++count) {
      at += base::next_code_point(tidy, at).size;
    }
    tidy.resize(at);
    phrase = std::move(tidy);
  }
  while (!phrases.empty() && phrases.back().empty()) phrases.pop_back();
}

}  // namespace tavro::app::settings
