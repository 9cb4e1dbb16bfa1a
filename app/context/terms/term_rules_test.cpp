#include "context/terms/term_rules.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::app::context::terms {
namespace {

std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(GlossaryTermRefused, TheEightSeparatorsAndNothingElse) {
  for (std::string_view refused : {"a|b", "a,b", "a;b", "~a", "a (b", "b)", "a\nb", "a\rb"}) {
    EXPECT_TRUE(glossary_term_refused(refused)) << refused;
  }
  for (std::string_view taken : {"R&D", "a-b", "x/y", "a\tb", "예산，안", "A：B", "[Q3]", "a\u2028b"}) {
    EXPECT_FALSE(glossary_term_refused(taken)) << taken;
  }
}

TEST(GlossaryKeys, SourcesWrittenFormsAndMisHearingsLowerCased) {
  EXPECT_EQ(glossary_keys("KPI | 핵심 지표 | K.P.I., ~Cape Eye\nMinsu (민수); Straße"),
            (std::set<std::string>{"kpi", "k.p.i.", "cape eye", "minsu", "straße"}));
  EXPECT_TRUE(glossary_keys("").empty());
}

TEST(GlossaryAddTerm, Cases) {
  struct Case {
    std::string glossary, term;
    std::optional<std::string> after;
  };
  const std::vector<Case> cases = {
      {"", "  Kubernetes  ", "Kubernetes"},
      {"KPI | 핵심 지표\n\n \n", "Kubernetes", "KPI | 핵심 지표\nKubernetes"},
      {"KPI", "kpi", std::nullopt},  // another letter case
      {"Kubernetes | | ~cooper netties", "Cooper Netties",
       "Kubernetes | | ~cooper netties\nCooper Netties"},  // a mis-hearing is no written form
      {"KPI | | K.P.I.", "k.p.i.", std::nullopt},          // another written form
      {"", "Q3, Q4", std::nullopt},
      {"", "a;b", std::nullopt},
      {"", "   ", std::nullopt},
      {"", "", std::nullopt},
      {"", "R&D", "R&D"},
      {"", "Kubernetes\n", "Kubernetes"},  // trimmed before it is looked at
      {"", repeated("ä", 60), repeated("ä", 60)},
      {"", repeated("ä", 61), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(glossary_add_term(c.glossary, c.term), c.after) << "[" << c.glossary << "] + [" << c.term << "]";
  }
}

TEST(TermOfferable, TwoCharactersTheFirstAlphabetic) {
  for (std::string_view yes : {"Q3", "민수", "東京", "Ωmega", "ab"}) EXPECT_TRUE(term_offerable(yes)) << yes;
  for (std::string_view no : {"", "A", "민", "3PL", "$5m", "€uro", "-ab",
                              "\xFF"
                              "ab"}) {
    EXPECT_FALSE(term_offerable(no)) << no;
  }
}

}  // namespace
}  // namespace tavro::app::context::terms
