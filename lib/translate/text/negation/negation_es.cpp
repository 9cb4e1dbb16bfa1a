// Spanish negation: no, ni, nada, nunca ...; "sin" and the tag "¿no?" are implied, "no dejar de" (keep
// doing) is no negation, and sin embargo, no obstante, de nada are taken out first.
#include <array>

#include "base/unicode.h"
#include "translate/internal/chars.h"
#include "translate/text/check_words.h"
#include "translate/text/negation/negation.h"

namespace tavro::translate {
namespace {

constexpr auto kSpanishNegativeWords = std::to_array<std::string_view>({
    "ni",
    "nada",
    "nunca",
    "jamas",
    "jamás",
    "nadie",
    "ningun",
    "ningún",
    "ninguno",
    "ninguna",
    "tampoco",
    "prohibido",
});

}  // namespace

NegationCount negation_count_es(std::string_view text) {
  NegationCount count;
  std::string t = base::to_lower(text);
  for (std::string_view phrase : {"sin embargo", "no obstante", "de nada"}) internal::replace_all(t, phrase, " ");
  for (std::string_view tag : {"¿no?", ", no?"}) {
    count.implied += static_cast<unsigned>(internal::replace_all(t, tag, " "));
  }
  const std::vector<std::string_view> words = alnum_words(t);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view w = words[i];
    if (w == "no") {
      const bool keep_doing =
          i + 2 < words.size() && words[i + 1].size() >= 3 && words[i + 1].starts_with("dej") && words[i + 2] == "de";
      ++(keep_doing ? count.implied : count.explicit_);
    } else if (internal::is_one_of(w, kSpanishNegativeWords)) {
      ++count.explicit_;
    } else if (w == "sin") {
      ++count.implied;
    }
  }
  return count;
}

}  // namespace tavro::translate
