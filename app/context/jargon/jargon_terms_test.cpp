/*
 * Tests how jargon terms are selected and spelled, using small packs parsed from glossary lines.
 * Expected term lists are derived from the English list, while section sizes and a few positions
 * are fixed numbers, so a change to the list can require changes here. The final test runs
 * terms_rebuild with the real built-in packs and therefore checks only that spellings exist, not
 * their wording.
 */
#include "context/jargon/jargon_terms.h"

#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/glossary/pack_files.h"
#include "context/jargon/jargon_list.h"

namespace tavro::app::context::jargon {
namespace {
using translate::GlossaryPack;
using translate::JargonTerm;
using translate::PackKind;
using Texts = std::vector<std::string>;

// Lines read "source | target | heard forms". The expectations below show that a form marked "~"
// ends up in `heard_as` and one without the mark does not.
GlossaryPack pack(std::string id, std::initializer_list<std::string_view> lines, std::string speech = "en",
                  PackKind kind = PackKind::Terms) {
  GlossaryPack made{.id = std::move(id), .title = "t", .version = "1", .speech = std::move(speech), .kind = kind};
  for (std::string_view line : lines) {
    auto entry = translate::pack_entry_parse(line, kind);
    // ASSERT macros need a function returning void, so a bad line is reported here and then left
    // out of the pack.
    EXPECT_TRUE(entry) << line;
    if (entry) made.entries.push_back(std::move(*entry));
  }
  return made;
}

// The pointer leads into `terms`; keep that vector in a variable while the result is used.
const JargonTerm* find(const std::vector<JargonTerm>& terms, std::string_view term) {
  for (const JargonTerm& t : terms) {
    if (t.term == term) return &t;
  }
  return nullptr;
}

Texts terms_of(const std::vector<JargonTerm>& terms) {
  Texts out;
  for (const JargonTerm& t : terms) out.push_back(t.term);
  return out;
}

// Filters in the list's order, whatever the order of `sections`, so a comparison with it also
// checks the order of the terms.
Texts list_terms(std::initializer_list<std::string_view> sections) {
  Texts out;
  for (const JargonListEntry& entry : jargon_list_read("en")) {
    if (std::ranges::find(sections, entry.section) != sections.end()) out.push_back(entry.term);
  }
  return out;
}

TEST(JargonTerms, SectionsOfTheChosenPacksInListOrder) {
  // The packs are empty and given in reverse of the list's order: only their ids matter here, and
  // "business" must still come before "finance".
  const std::vector<GlossaryPack> finance_business = {pack("finance", {}), pack("business", {})};
  const std::vector<JargonTerm> terms = jargon_terms(finance_business, {});
  ASSERT_EQ(terms.size(), 47u + 11u + 19u);
  EXPECT_EQ(terms_of(terms), list_terms({"always", "business", "finance"})) << "the list's order, not the packs'";
  // The 47 "always" terms fill positions 0 to 46, so 47 is the first business term, and 47 + 11 =
  // 58 the first finance term.
  EXPECT_EQ(terms[47].term, "pre-read");
  EXPECT_EQ(terms[58].term, "EBITDA");

  // The pack has the id of a real section and an entry for one of its terms, yet as a mere
  // spelling pack it must not bring that section in.
  const std::vector<GlossaryPack> others = {pack("finance", {"EBITDA | 상각 전 영업이익 | ~ebit da"})};
  EXPECT_EQ(terms_of(jargon_terms({}, others)), list_terms({"always"})) << "the second list adds no sections";
  EXPECT_EQ(jargon_terms({}, others).size(), 47u);
}

TEST(JargonTerms, SpellingsAndRenderingsFromTheSpellingPacks) {
  // One pack holds both directions of lookup: "onboarding" is found by source and 온보딩 by target.
  // The repeated source "onboarding" shows that the second entry adds nothing to the first, and
  // "KPIs" and "break-even", which lack the "~", must not appear as aliases.
  const std::vector<GlossaryPack> chosen = {
      pack("business",
           {"onboarding | 온보딩 | onboard, ~on boarding", "onboarding | 신규 적응 | ~on-boarding",
            "onboarding team | 온보딩 팀 | ~on boarding team", "KPI | KPI | KPIs, ~k p i", "burn rate |  | ~burn",
            "breakeven | 손익분기점 | break-even", "approval | 결재 | ~a proval", "final approval | 결재권 | "})};
  const std::vector<JargonTerm> terms = jargon_terms(chosen, {});
  struct Case {
    std::string term;
    Texts aliases;
    Texts renderings;
  };
  const std::vector<Case> cases = {
      {"onboarding", {"on boarding"}, {"온보딩"}},  // the first entry of the source, its mis-hearings only
      {"온보딩", {}, {"onboarding", "on boarding", "onboarding team", "on boarding team"}},  // 온보딩 팀 begins with it
      {"KPI", {"k p i"}, {}},                                                                // its target is itself
      {"burn rate", {"burn"}, {}},                                                           // no target
      {"breakeven", {}, {"손익분기점"}},
      {"결재", {}, {"approval", "a proval"}},  // two characters: exact targets only, not 결재권
      {"ROI", {}, {}},
  };
  // Looks terms up by name, so the cases do not depend on positions in the list.
  for (const Case& c : cases) {
    const JargonTerm* term = find(terms, c.term);
    ASSERT_NE(term, nullptr) << c.term;
    EXPECT_EQ(term->aliases, c.aliases) << c.term;
    EXPECT_EQ(term->renderings, c.renderings) << c.term;
  }
}

TEST(JargonTerms, KoreanSpeechAndNamesPacksAreNeverSpellingPacks) {
  // The first pack fails on its speech and the second on its kind. Both carry a KPI entry and come
  // before the good one, so a missing filter would show up as a wrong alias.
  const std::vector<GlossaryPack> chosen = {
      pack("finance", {"KPI | 핵심 지표 | ~kay pee eye"}, "ko"),
      pack("hr-legal", {"KPI | 케이피아이 | ~k.p.i.", "MoM | 맘 |  | [first]"}, "en", PackKind::Names),
  };
  const std::vector<GlossaryPack> others = {pack("it", {"KPI | 성과 지표 | ~kpi's"})};
  const std::vector<JargonTerm> terms = jargon_terms(chosen, others);
  // 47 for "always" and 19 each for "finance" and "hr-legal"; the "it" pack is not among the
  // chosen and adds none.
  EXPECT_EQ(terms.size(), 47u + 19u + 19u) << "their ids still choose their sections";
  ASSERT_NE(find(terms, "KPI"), nullptr);
  EXPECT_EQ(find(terms, "KPI")->aliases, Texts{"kpi's"}) << "only the English terms pack spells it";
  EXPECT_EQ(find(terms, "KPI")->renderings, Texts{"성과 지표"});
  // The names pack is the only one here with an entry for MoM, so nothing may be rendered for it.
  EXPECT_EQ(find(terms, "MoM")->renderings, Texts{});
}

TEST(TermsRebuild, TheChosenPacksTermsWithTheBuiltInSpellings) {
  engine::SessionConfig config;
  // A leftover term shows that the rebuild replaces the list instead of adding to it.
  config.jargon = {{.term = "stale"}};
  for (translate::GlossaryPack& built_in : builtin_packs_read()) {
    if (built_in.id == "finance") config.chosen_packs.push_back(std::move(built_in));
  }
  // Guards the rest of the test: if no built-in pack had this id, the checks below would fail for
  // a less obvious reason.
  ASSERT_EQ(config.chosen_packs.size(), 1u);
  terms_rebuild(config);
  EXPECT_EQ(terms_of(config.jargon), list_terms({"always", "finance"}));
  const JargonTerm* ebitda = find(config.jargon, "EBITDA");
  ASSERT_NE(ebitda, nullptr);
  EXPECT_FALSE(ebitda->renderings.empty()) << "the finance pack renders EBITDA";
  // KPI belongs to "always", and only the finance pack was chosen; its spelling shows that packs
  // which were not chosen are searched as well.
  const JargonTerm* kpi = find(config.jargon, "KPI");
  ASSERT_NE(kpi, nullptr);
  EXPECT_FALSE(kpi->renderings.empty() && kpi->aliases.empty()) << "the built-in business pack spells KPI";

  // With no chosen packs the second rebuild must drop the finance terms and keep the 47 of
  // "always".
  config.chosen_packs.clear();
  terms_rebuild(config);
  EXPECT_EQ(config.jargon.size(), 47u);
}

}  // namespace
}  // namespace tavro::app::context::jargon
