/*
 * Checks the jargon matcher from its smallest step up to its whole result: tokens with their
 * offsets, the kind of pattern a token gets, the match of one pattern against one token, and then
 * full hits from a table. The tables go through jargon_list, so a change in how forms are built
 * also shows in the jargon_explain expectations. Lengths and offsets are UTF-8 bytes, three for
 * each Hangul syllable.
 */
#include "translate/glossary/jargon.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {}  // namespace

// Readable hits in failure messages.
void PrintTo(const JargonHit& hit, std::ostream* out) {
  *out << "{" << hit.term << ", " << hit.said.value_or("(none)") << ", " << hit.shown.value_or("(none)") << "}";
}

namespace {

// The braced terms of a test become a vector here, which converts to the std::span that
// jargon_list takes and lives until that call has returned.
JargonTable table_of(const std::vector<JargonTerm>& terms) { return jargon_list(terms); }

TEST(Jargon, Tokens) {
  // Offsets skip the trimmed signs: the quote before x is byte 22, so x starts at 23, and its
  // closing quote and a space put the Korean token at 26.
  EXPECT_EQ(term_tokens("R&D's Q3-plan, ~v2.1~ 'x' 회의를"),
            (std::vector<TermToken>{{"R&D's", 0}, {"Q3-plan", 6}, {"v2.1", 16}, {"x", 23}, {"회의를", 26}}));
  EXPECT_TRUE(term_tokens("- ... '").empty());
}

TEST(Jargon, CaseSignificance) {
  for (std::string_view token : {"KPI", "B2B", "SaaS", "Q3", "iOS"}) EXPECT_TRUE(is_case_significant(token)) << token;
  // "A" has its one capital but no digit beside it, unlike "Q3", and "42" has no letter at all.
  for (std::string_view token : {"Apple", "A", "kpi", "42", ""}) EXPECT_FALSE(is_case_significant(token)) << token;
}

TEST(Jargon, Patterns) {
  EXPECT_EQ(term_pattern("KPI", false), (TokenPattern{TokenPattern::Kind::Exact, "KPI", false}));
  EXPECT_EQ(term_pattern("Apple", false), (TokenPattern{TokenPattern::Kind::Folded, "apple", false}));
  EXPECT_EQ(term_pattern("예산", false), (TokenPattern{TokenPattern::Kind::WithHangul, "예산", false}));
  EXPECT_EQ(term_pattern("예산안", false), (TokenPattern{TokenPattern::Kind::WithHangul, "예산안", true}));
  EXPECT_EQ(term_pattern("예산", true), (TokenPattern{TokenPattern::Kind::WithHangul, "예산", true}));

  const TokenPattern kpi = term_pattern("KPI", false);
  EXPECT_EQ(pattern_matches(kpi, "KPIs", true), (PatternMatch{true, 4}));
  EXPECT_EQ(pattern_matches(kpi, "KPI's", true), (PatternMatch{true, 5}));
  // The curly apostrophe takes three bytes, so the hit is 3 + 3 + 1 = 7 bytes long, against 5 with
  // the plain one.
  EXPECT_EQ(pattern_matches(kpi, "KPI\u2019s", true), (PatternMatch{true, 7}));
  EXPECT_EQ(pattern_matches(kpi, "KPI를", true), (PatternMatch{true, 3}));  // the particle stays out of the hit
  EXPECT_FALSE(pattern_matches(kpi, "kpi", true).matched);
  EXPECT_FALSE(pattern_matches(kpi, "KPIs", false).matched);  // endings only on the last token
  const TokenPattern rate = term_pattern("rate", false);
  EXPECT_EQ(pattern_matches(rate, "Rates", true), (PatternMatch{true, 5}));
  EXPECT_FALSE(pattern_matches(rate, "Rates", false).matched);
  const TokenPattern budget = term_pattern("예산", false);
  EXPECT_EQ(pattern_matches(budget, "예산을", true), (PatternMatch{true, 6}));  // a particle stem
  EXPECT_FALSE(pattern_matches(budget, "예산안", true).matched);                // two characters: no prefix
  // The token is four syllables or 12 bytes, but a prefix hit ends after the pattern: 2 * 3 = 6.
  EXPECT_EQ(pattern_matches(term_pattern("예산", true), "예산안을", true), (PatternMatch{true, 6}));
}

TEST(Jargon, ListSkipsBlankTerms) {
  // The blank term is dropped although it has an alias, so "run rate" stands at index 0.
  const JargonTable table = table_of({{" ", {"x"}, {}}, {"run rate", {"RR"}, {"런레이트"}}, {"회의", {}, {}}});
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].term, "run rate");
  ASSERT_EQ(table[0].source_forms.size(), 2u);
  EXPECT_EQ(table[0].source_forms[0].size(), 2u);
  EXPECT_EQ(table[0].target_forms[0][0].prefix_ok, true);
  EXPECT_FALSE(table[0].has_hangul);
  EXPECT_TRUE(table[1].has_hangul);
}

TEST(Jargon, Explain) {
  const JargonTable table = table_of({{"ROI", {"return on investment"}, {"투자 수익률"}},
                                      {"run rate", {}, {"런레이트"}},
                                      {"KPI", {}, {"핵심 성과 지표"}}});
  EXPECT_TRUE(jargon_explain({}, "our ROI", "ROI").empty());
  EXPECT_EQ(jargon_explain(table, "What is our ROI?", "우리 ROI는 얼마죠?"),
            (std::vector<JargonHit>{{"ROI", "ROI", "ROI"}}));
  // The translation lacks the term itself, so its rendering is shown, cut before the particle that
  // follows it.
  EXPECT_EQ(jargon_explain(table, "What is our ROI?", "우리 투자 수익률은 얼마죠?"),
            (std::vector<JargonHit>{{"ROI", "ROI", "투자 수익률"}}));
  EXPECT_EQ(jargon_explain(table, "What is our ROI?", "얼마죠?"),
            (std::vector<JargonHit>{{"ROI", "ROI", std::nullopt}}));
  // Matching ignores case here, yet `said` is the stretch as the source writes it, with its
  // capital and its plural ending.
  EXPECT_EQ(jargon_explain(table, "Run rates are up", "런레이트가 올랐어요"),
            (std::vector<JargonHit>{{"run rate", "Run rates", "런레이트"}}));
  // Found only in the translation.
  EXPECT_EQ(jargon_explain(table, "우리 지표", "our KPIs"), (std::vector<JargonHit>{{"KPI", std::nullopt, "KPIs"}}));
}

TEST(Jargon, OverlapsAndLimit) {
  // The longer form wins; at equal length the earlier one.
  const JargonTable table = table_of({{"cloud", {}, {}}, {"GPU cloud", {}, {}}, {"cloud team", {}, {}}});
  // "GPU cloud" and "cloud team" tie at two tokens and share "cloud", so one of them has to go;
  // the single "cloud" lies inside the winner and is not listed either.
  EXPECT_EQ(jargon_explain(table, "the GPU cloud team", "the GPU cloud team"),
            (std::vector<JargonHit>{{"GPU cloud", "GPU cloud", "GPU cloud"}}));
  // Eight terms, all present on both sides, against a limit of six: "termg" and "termh" fall away.
  std::vector<JargonTerm> many;
  std::string line;
  for (char c = 'a'; c <= 'h'; ++c) {
    many.push_back({std::string("term") + c, {}, {}});
    line += std::string(" term") + c;
  }
  const std::vector<JargonHit> hits = jargon_explain(table_of(many), line, line);
  ASSERT_EQ(hits.size(), 6u);
  EXPECT_EQ(hits.front().term, "terma");
  EXPECT_EQ(hits.back().term, "termf");
}

TEST(Jargon, ARenderingOverlappingAShownTermCoversItsTerm) {
  const JargonTable table = table_of({{"GPU", {}, {}}, {"cloud", {}, {"GPU 클라우드"}}});
  // The rendering shares its first token with the shown "GPU", so "cloud" gets no hit of its own,
  // not even one without `shown`.
  EXPECT_EQ(jargon_explain(table, "GPU on the cloud", "GPU 클라우드"), (std::vector<JargonHit>{{"GPU", "GPU", "GPU"}}));
}

TEST(Jargon, HangulTermsFoundOnlyInTheTranslationAreNotShown) {
  const JargonTable table = table_of({{"예산안", {}, {"budget plan"}}});
  EXPECT_TRUE(jargon_explain(table, "the plan", "예산안을 봤어요").empty());
  EXPECT_EQ(jargon_explain(table, "예산안을 봤어요", "We saw the budget plan"),
            (std::vector<JargonHit>{{"예산안", "예산안", "budget plan"}}));
}

}  // namespace
}  // namespace tavro::translate
