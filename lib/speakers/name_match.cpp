/*
 * Decides whether two words are the same name by combining a phonetic key with a character ratio,
 * both taken on lower-cased text. name_like is built on name_matches: it first discards ordinary
 * words, then tests the word against each part of each known name. Nothing is kept between calls.
 */
#include "speakers/name_match.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/phonetic.h"
#include "base/text.h"
#include "base/unicode.h"
#include "speakers/internal/text.h"
#include "speakers/internal/word_lists.h"

namespace tavro::speakers {
double name_similarity(std::string_view a, std::string_view b) {
  const std::string la = internal::lower(a);
  const std::string lb = internal::lower(b);
  const double r = base::similarity_ratio(la, lb);
  // max keeps a better ratio: "Lora" and "Laura" rise from 6/9 to 0.9, equal words stay at 1.0.
  return base::sound_code(la) == base::sound_code(lb) ? std::max(r, 0.9) : r;
}

bool name_matches(std::string_view candidate, std::string_view known) {
  const std::string lc = internal::lower(candidate);
  const std::string lk = internal::lower(known);
  // Comes before the filters, so a known name matches itself even in lower case or when it is also
  // a stop word.
  if (lc == lk) return true;
  if (!internal::starts_upper(candidate)) return false;
  // Counts characters, not bytes: "Zoë" is four bytes but passes as three characters.
  if (internal::chars(lc).size() < 3 || internal::in_list(internal::kStopWords, lc) ||
      internal::in_list(internal::kNotNames, lc)) {
    return false;
  }
  const std::string fc = base::sound_code(lc);
  if (fc != base::sound_code(lk)) return false;
  if (lc.empty() && lk.empty()) return true;
  return base::similarity_ratio(lc, lk) >= 0.75;
}

bool name_like(std::span<const std::string> names, std::string_view word) {
  const std::string_view stripped = internal::strip_possessive(word);
  if (stripped.empty() || !internal::starts_upper(stripped)) return false;
  const std::string lowered = internal::lower(stripped);
  if (internal::in_list(internal::kFirstPerson, lowered) || internal::in_list(internal::kStopWords, lowered) ||
      internal::in_list(internal::kGreetings, lowered) || internal::in_list(internal::kFillers, lowered)) {
    return false;
  }
  for (const std::string& name : names) {
    std::string_view rest = name;
    while (!(rest = base::trim_white_space_start(rest)).empty()) {
      std::size_t end = 0;
      // `rest` starts with a non-space here, so `end` moves at least one character and the outer
      // loop always advances.
      while (end < rest.size()) {
        const auto cp = base::next_code_point(rest, end);
        if (base::is_white_space(cp.value)) break;
        end += cp.size;
      }
      // Compares part by part: " Luis  Ortega " is tried as "Luis", then as "Ortega".
      if (name_matches(stripped, rest.substr(0, end))) return false;
      rest = rest.substr(end);
    }
  }
  return true;
}

}  // namespace tavro::speakers
