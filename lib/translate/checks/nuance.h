// Nuance: meeting idioms whose plain translation misleads ("circle back", "that's an interesting idea"). For
// a finished English line of the en-ko pair, nuance_scan finds the first idiom of the pack's list and
// returns the phrase as said with its Korean remark; the live engine keeps the hit with the line.
//
//   std::optional<NuanceHit> hit = nuance_scan(pack.idiom_remarks, "Let's Circle Back on this.");
//   // hit->phrase "Circle Back", hit->remark "‘나중에 다시 다루자’는 뜻이에요. ..."
//
// Pure function over UTF-8; any thread.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "translate/packs/language_pack.h"

namespace tavro::translate {

// NuanceHit: the phrase as the line wrote it (curly apostrophes straightened) and the idiom's remark.
struct NuanceHit {
  std::string phrase;
  std::string_view remark;

  friend bool operator==(const NuanceHit&, const NuanceHit&) = default;
};

// nuance_scan: the first occurrence, entry by entry and phrase by phrase in list order, of an idiom phrase
// in the line (U+2019 read as "'", ASCII letters compared lower-cased) that has neither a letter, a digit
// nor "'" just before or after it; nullopt when none occurs (always for an empty list).
std::optional<NuanceHit> nuance_scan(std::span<const IdiomRemark> idioms, std::string_view line);

}  // namespace tavro::translate
