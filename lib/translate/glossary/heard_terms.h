// Heard terms: the glossary packs on offer for a live session, watched in the recognized speech; a pack is
// reported once enough of its terms have been heard, so that the session can turn it on.
//
//   HeardTerms table = heard_terms_new(offered_packs);
//   for (const std::string& line : recognized_lines) {
//     for (GlossaryPack& pack : heard_terms_scan(table, line)) {
//       turn_on(std::move(pack));  // it has left the table
//     }
//   }
//
// A pack is reported when more than two of its entries have been heard, one of them a term of more than one
// word; what was heard adds up over the lines, and an entry heard again counts once. Used by one thread at a
// time; nothing here fails.
#pragma once

#include <cstddef>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "translate/glossary/glossary_pack.h"
#include "translate/glossary/term_list.h"

namespace tavro::translate {

// HeardPack: one pack on offer and what has been heard of it.
struct HeardPack {
  GlossaryPack pack;
  internal::TermList term_list;  // the pack's entries, Korean targets not searched
  std::set<std::size_t> heard;   // indices of the entries heard so far
  bool multi = false;            // an entry of more than one word was heard
};

// HeardTerms: the packs on offer, in order.
struct HeardTerms {
  std::vector<HeardPack> packs;
};

// heard_terms_new: a table of `packs`, in order, nothing heard.
HeardTerms heard_terms_new(std::span<const GlossaryPack> packs);

// heard_terms_update: the table follows a new selection of packs on offer: a pack whose id is already in the
// table keeps its entry there (what was heard, and the pack as it was given then); table packs whose id is
// not in `packs` leave; the others are added after the kept ones, in the given order.
void heard_terms_update(HeardTerms& table, std::span<const GlossaryPack> packs);

// heard_terms_scan: records the terms of each pack that `text` holds (whole terms, non-overlapping, longer
// and mis-heard forms first) and returns the packs that are now heard enough, in table order, taking them
// out of the table. Empty when none is.
std::vector<GlossaryPack> heard_terms_scan(HeardTerms& table, std::string_view text);

}  // namespace tavro::translate
