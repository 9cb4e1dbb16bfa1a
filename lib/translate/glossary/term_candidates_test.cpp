#include "translate/glossary/term_candidates.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

using TermCandidatesStrings = std::vector<std::string>;

TermCandidatesStrings sources(const std::vector<GlossaryEntry>& entries) {
  TermCandidatesStrings out;
  for (const GlossaryEntry& e : entries) out.push_back(e.source);
  return out;
}

const GlossaryEntry* find(const std::vector<GlossaryEntry>& entries, std::string_view source) {
  for (const GlossaryEntry& e : entries) {
    if (e.source == source) return &e;
  }
  return nullptr;
}

TEST(NumberTerm, ReadsAmountsAndHoldsBackPlainNumbers) {
  struct Case {
    std::string word;
    std::optional<TermCandidatesStrings> variants;  // none: no term
    std::string source = "";
  };
  const std::vector<Case> cases = {
      {"$1,200", TermCandidatesStrings{"1,200", "1200"}},
      {"€5m", TermCandidatesStrings{"5m", "5 million"}},
      {"30%", TermCandidatesStrings{"30", "30 percent"}},
      {"3.5B", TermCandidatesStrings{"3.5 billion"}},
      {"(30%).", TermCandidatesStrings{"30", "30 percent"}, "30%"},
      {"£2k", TermCandidatesStrings{"2k", "2 thousand"}},
      {"$$40", TermCandidatesStrings{"40"}},
      {"1500", TermCandidatesStrings{}},
      {"2,000", TermCandidatesStrings{"2000"}},
      {"$2024", TermCandidatesStrings{"2024"}},
      {"300", std::nullopt},
      {"2024", std::nullopt},
      {"1999.", std::nullopt},
      {"12:30", std::nullopt},
      {"$", std::nullopt},
      {"%", std::nullopt},
      {"$m", std::nullopt},
      {"k", std::nullopt},
      {"H100", std::nullopt},
      {"5x", std::nullopt},
      {"", std::nullopt},
      {"(.,)", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto term = number_term(c.word);
    ASSERT_EQ(term.has_value(), c.variants.has_value()) << c.word;
    if (!term) continue;
    EXPECT_EQ(term->source, c.source.empty() ? c.word : c.source) << c.word;
    EXPECT_EQ(term->variants, *c.variants) << c.word;
    EXPECT_TRUE(term->target.empty() && term->heard_as.empty() && !term->name) << c.word;
  }
}

TEST(CapitalisedWords, InsideSentencesOnly) {
  EXPECT_EQ(capitalised_words(text_tokens("Apple met Bora. Then bora and Jiho")),
            (std::set<std::string>{"bora", "jiho"}));
}

TEST(TermCandidates, PicksNumbersSpecialWordsAndPhrases) {
  struct Case {
    std::string text;
    TermCandidatesStrings found;
  };
  const std::vector<Case> cases = {
      {"Budget: $1,200 for Q3 (approx. 30%).", {"$1,200", "30%", "Q3"}},
      {"We met Minsu Kim and Jiho at Samsung Electronics.", {"Minsu Kim", "Jiho", "Samsung Electronics"}},
      {"Apple said so. Then apple pie.", {"Apple"}},
      {"They joined Bank of America", {"Bank of America"}},
      {"money went to the Bank of", {"Bank"}},
      {"FYI the GPU budget", {"GPU"}},
      {"the GPU Cloud Team", {"GPU Cloud Team"}},
      {"in 2024 we had 300 and 12:30", {}},
      {"OpenAI and later OPENAI", {"OpenAI"}},
      {"the H100 and 5G and YouTube", {"H100", "5G", "YouTube"}},
      {"OK, ASAP. The TBD items", {}},
      {"ask the iPhone Pro team", {"iPhone", "Pro"}},
      {"Ludwig van Beethoven and Jean de", {"Ludwig van Beethoven", "Jean"}},
      {"I told Mary, Jane and I agreed", {"Mary", "Jane"}},  // a break ends a phrase; "I" never joins
      {"", {}},
      // Material in other languages: only the Latin terms and numbers stand out; words of scripts without
      // case are no acronyms, and "3시에" or "第3四半期の" are no product names.
      {"이번 분기 GPU 예산은 $5m 이고 3시에 Minsu Kim 님이 맡습니다.", {"$5m", "GPU", "Minsu Kim"}},
      // "$5m，" touches a full-width comma, so no white-space piece reads as a number.
      {"本季度 GPU 预算为 $5m，由 Zhang Wei 负责。", {"GPU", "Zhang Wei"}},
      {"第3四半期の GPU 予算は Sato Ken さんが担当します。", {"GPU", "Sato Ken"}},
      // "El" is no English common word: a word seen only at a sentence start.
      {"El presupuesto de Q3 es 1.500 euros; lo revisa Ana García.", {"1.500", "El", "Q3", "Ana García"}},
  };
  for (const Case& c : cases) EXPECT_EQ(sources(term_candidates(c.text)), c.found) << c.text;
}

TEST(TermCandidates, MarksNamesAndSentenceStartWords) {
  const auto apple = term_candidates("Apple said so. Then apple pie.");
  ASSERT_EQ(apple.size(), 1u);
  EXPECT_TRUE(apple[0].exact_case);
  EXPECT_FALSE(apple[0].name);

  const auto met = term_candidates("We met Minsu Kim and Jiho. Bora came, and later Bora left.");
  const GlossaryEntry* jiho = find(met, "Jiho");
  const GlossaryEntry* bora = find(met, "Bora");  // opens a sentence, but is capitalised inside one too
  const GlossaryEntry* minsu = find(met, "Minsu Kim");
  ASSERT_TRUE(jiho && bora && minsu);
  EXPECT_EQ(jiho->name, NameFlags{.by_sound = true});
  EXPECT_EQ(bora->name, NameFlags{.by_sound = true});
  EXPECT_FALSE(bora->exact_case);
  EXPECT_FALSE(minsu->name);  // longer phrases are neither
  EXPECT_FALSE(minsu->exact_case);
}

TEST(TermCandidates, KeepsToTheLimits) {
  std::string text = "Dear all, ";
  for (int i = 0; i < 320; ++i) text += "met X" + std::to_string(1000 + i) + " and ";
  const auto codes = term_candidates(text);
  ASSERT_EQ(codes.size(), kMaxCandidates);
  EXPECT_EQ(codes.back().source, "X1299");  // the 301st is dropped

  // Name words: "Na", "Nb", ... "Nzz" built from letters only.
  std::string names = "We met";
  for (int i = 0; i < 60; ++i) {
    names += " and N";
    names += static_cast<char>('a' + i / 26);
    names += static_cast<char>('a' + i % 26);
  }
  const auto found = term_candidates(names);
  ASSERT_EQ(found.size(), 60u);
  EXPECT_EQ(found[49].name, NameFlags{.by_sound = true});
  EXPECT_EQ(found[50].name, NameFlags{});  // the 51st name keeps `name` without `by_sound`
}

}  // namespace
}  // namespace tavro::translate
