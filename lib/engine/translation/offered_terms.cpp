/*
 * Filters one glossary list against another by comparing source texts pair by pair, so the cost
 * grows with the product of the two lengths.
 */
#include "engine/translation/offered_terms.h"

#include <algorithm>

namespace tavro::engine {

std::vector<translate::GlossaryEntry> entries_not_in(std::vector<translate::GlossaryEntry> fresh,
                                                     std::span<const translate::GlossaryEntry> existing) {
  // Only the sources are compared, whatever else the two entries hold.
  std::erase_if(fresh, [&](const translate::GlossaryEntry& entry) {
    return std::any_of(existing.begin(), existing.end(),
                       [&](const translate::GlossaryEntry& own) { return own.source == entry.source; });
  });
  return fresh;
}

}  // namespace tavro::engine
