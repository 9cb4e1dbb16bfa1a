/*
 * Builds a session's jargon terms by joining the English list with the glossary packs. The chosen
 * packs do two jobs: their ids select sections of the list, and those that pass spelling_packs
 * also supply spellings, ahead of the other packs. Each selected term is then filled in one of two
 * ways, depending on whether it is written in Hangul, because a Korean term is looked up among the
 * entries' targets and any other among their sources.
 */
#include "context/jargon/jargon_terms.h"

#include <algorithm>
#include <string>

#include "base/text.h"
#include "context/glossary/pack_files.h"
#include "context/jargon/jargon_list.h"

namespace tavro::app::context::jargon {
namespace {

// The range holds the precomposed syllables only; text made of single Hangul letters (jamo) does
// not count.
bool has_hangul_syllable(std::string_view text) {
  const std::u32string chars = base::code_points(text);
  return std::any_of(chars.begin(), chars.end(), [](char32_t c) { return c >= U'\uAC00' && c <= U'\uD7A3'; });
}

// The result points into both spans, so the packs must stay alive and unmoved while it is used.
// Chosen packs come first, which gives their entries precedence in term_fill.
std::vector<const translate::GlossaryPack*> spelling_packs(std::span<const translate::GlossaryPack> chosen,
                                                           std::span<const translate::GlossaryPack> others) {
  std::vector<const translate::GlossaryPack*> packs;
  for (auto list : {chosen, others}) {
    for (const translate::GlossaryPack& pack : list) {
      if (pack.speech == "en" && pack.kind != translate::PackKind::Names) packs.push_back(&pack);
    }
  }
  return packs;
}

void korean_term_fill(translate::JargonTerm& term, std::span<const translate::GlossaryPack* const> packs) {
  // Counted in characters, not bytes: 결재 has 2 characters but 6 bytes in UTF-8, and must not match
  // the longer target 결재권.
  const bool prefix_ok = base::code_point_count(term.term) >= 3;
  for (const translate::GlossaryPack* pack : packs) {
    for (const translate::GlossaryEntry& entry : pack->entries) {
      const bool matches = entry.target == term.term || (prefix_ok && entry.target.starts_with(term.term));
      // The same pack may be both chosen and among the others; this check keeps its second visit
      // from repeating the renderings.
      if (!matches || std::ranges::find(term.renderings, entry.source) != term.renderings.end()) continue;
      term.renderings.push_back(entry.source);
      term.renderings.insert(term.renderings.end(), entry.heard_as.begin(), entry.heard_as.end());
    }
  }
}

void term_fill(translate::JargonTerm& term, std::span<const translate::GlossaryPack* const> packs) {
  for (const translate::GlossaryPack* pack : packs) {
    for (const translate::GlossaryEntry& entry : pack->entries) {
      if (entry.source != term.term) continue;
      term.aliases = entry.heard_as;
      if (!entry.target.empty() && entry.target != entry.source) term.renderings = {entry.target};
      // The first match ends the search through all the packs, even if it has no target; later
      // entries are not merged in.
      return;
    }
  }
}

}  // namespace

std::vector<translate::JargonTerm> jargon_terms(std::span<const translate::GlossaryPack> chosen,
                                                std::span<const translate::GlossaryPack> others) {
  const std::vector<const translate::GlossaryPack*> packs = spelling_packs(chosen, others);
  std::vector<translate::JargonTerm> terms;
  for (const JargonListEntry& entry : jargon_list_read("en")) {
    const bool applies = entry.section == "always" ||
                         std::ranges::any_of(chosen, [&](const auto& pack) { return pack.id == entry.section; });
    if (!applies) continue;
    translate::JargonTerm term{.term = entry.term};
    if (has_hangul_syllable(term.term)) {
      korean_term_fill(term, packs);
    } else {
      term_fill(term, packs);
    }
    terms.push_back(std::move(term));
  }
  return terms;
}

void terms_rebuild(engine::SessionConfig& config) {
  // A named local, because jargon_terms works with pointers into these packs until it returns.
  const std::vector<translate::GlossaryPack> builtin = builtin_packs_read();
  config.jargon = jargon_terms(config.chosen_packs, builtin);
}

}  // namespace tavro::app::context::jargon
