/*
 * Searches an English line for the idioms of a list and returns the first hit with its remark.
 * nuance_scan matches in a lower-cased copy and cuts the phrase out of the copy that kept its
 * capitals. boundary rejects hits inside longer words.
 */
#include "translate/checks/nuance.h"

#include "base/text.h"
#include "base/unicode.h"
#include "translate/internal/chars.h"

namespace tavro::translate {
namespace {

// boundary: whether the character is no letter, digit nor "'" (nothing there counts as a boundary).
bool boundary(char32_t cp) { return cp != U'\'' && !base::is_letter_or_digit(cp); }

}  // namespace

std::optional<NuanceHit> nuance_scan(std::span<const IdiomRemark> idioms, std::string_view line) {
  if (idioms.empty()) return std::nullopt;
  std::string straight(line);
  internal::replace_all(straight, "\u2019", "'");
  // Lowering ASCII letters keeps byte offsets, so `at` is valid in `straight` too. List phrases
  // must be lower case to match.
  const std::string lowered = base::ascii_lower(straight);
  const std::string_view text = lowered;
  for (const IdiomRemark& idiom : idioms) {
    for (std::string_view phrase : idiom.phrases) {
      if (phrase.empty()) continue;
      for (std::size_t at = text.find(phrase); at != std::string_view::npos;
           at = text.find(phrase, at + phrase.size())) {
        const std::size_t end = at + phrase.size();
        const bool before_ok = at == 0 || boundary(internal::last_char(text.substr(0, at)).cp);
        const bool after_ok = end >= text.size() || boundary(base::next_code_point(text, end).value);
        // The remark is a view, so its text must outlive the hit.
        if (before_ok && after_ok) return NuanceHit{straight.substr(at, phrase.size()), idiom.remark};
      }
    }
  }
  return std::nullopt;
}

}  // namespace tavro::translate
