/*
 * Watches recognized text for the terms of offered packs and hands over a pack once enough of it
 * has been heard. Each pack carries its own term list and its own record of heard entries, which
 * scans add to and updates preserve. A reported pack is moved out of the table, so it is counted
 * no further unless an update offers it again.
 */
#include "translate/glossary/heard_terms.h"

#include <algorithm>

#include "translate/text/tokens.h"

namespace tavro::translate {
namespace {

HeardPack heard_pack(const GlossaryPack& pack) {
  return {pack, internal::term_list_build(pack.entries, internal::KoreanTargets::None), {}, false};
}

}  // namespace

HeardTerms heard_terms_new(std::span<const GlossaryPack> packs) {
  HeardTerms table;
  for (const GlossaryPack& pack : packs) table.packs.push_back(heard_pack(pack));
  return table;
}

void heard_terms_update(HeardTerms& table, std::span<const GlossaryPack> packs) {
  const auto in_table = [&](const std::string& id) {
    return std::any_of(table.packs.begin(), table.packs.end(), [&](const HeardPack& h) { return h.pack.id == id; });
  };
  // New packs are collected before any leave and appended last, which keeps the surviving packs in
  // front in their old order.
  std::vector<HeardPack> added;
  for (const GlossaryPack& pack : packs) {
    if (!in_table(pack.id)) added.push_back(heard_pack(pack));
  }
  const auto offered = [&](const std::string& id) {
    return std::any_of(packs.begin(), packs.end(), [&](const GlossaryPack& p) { return p.id == id; });
  };
  std::erase_if(table.packs, [&](const HeardPack& h) { return !offered(h.pack.id); });
  for (HeardPack& entry : added) table.packs.push_back(std::move(entry));
}

std::vector<GlossaryPack> heard_terms_scan(HeardTerms& table, std::string_view text) {
  std::vector<GlossaryPack> reported;
  if (table.packs.empty()) return reported;
  const internal::ScannedText scanned(text_tokens(text));
  for (auto it = table.packs.begin(); it != table.packs.end();) {
    std::vector<internal::TermMatch> matches;
    internal::find_term_matches(it->term_list, 0, 0, scanned, false, matches);
    // Coverage starts afresh for each pack, so the same words can count for several packs.
    std::vector<bool> covered(scanned.size(), false);
    for (const internal::TermMatch& m : internal::select_term_matches(std::move(matches), covered)) {
      // Several patterns may belong to one entry; storing the entry index in a set makes "wafer"
      // and "wafers" count once.
      it->heard.insert(it->term_list.patterns[m.pattern].entry);
      if (m.words > 1) it->multi = true;
    }
    if (it->heard.size() > 2 && it->multi) {
      reported.push_back(std::move(it->pack));
      // erase returns the next pack, so only the other branch advances the iterator.
      it = table.packs.erase(it);
    } else {
      ++it;
    }
  }
  return reported;
}

}  // namespace tavro::translate
