/*
 * Table tests for the search for missing renderings and for its helpers. Rows give short English
 * sources with Korean translations and compare the whole result list, so order, count and the
 * stored spelling of each rendering are checked together. The filters get hand-made lists, which
 * also hold blank renderings.
 */
#include "engine/lines/term_mentions.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

using ::testing::ElementsAreArray;

TEST(FindTermMentions, ReportsNamesSaidWhoseRenderingTheTranslationLacks) {
  struct Case {
    const char* what;
    std::string source;
    std::string translation;
    std::string terms;
    std::vector<TermMention> missing;
  };
  // In "not capitalised" and "two capitals at the start" the source says the name just as listed,
  // so the empty result comes from reading the terms text, not from the word match. With a capital
  // S the word stays "anika's", because the possessive is cut before lower-casing. "Listed twice"
  // keeps the rendering of the first entry.
  const std::vector<Case> cases = {
      {"missing", "Ask Anika.", "물어보세요.", "Anika (아니카)", {{"Anika", "아니카"}}},
      {"rendered", "Ask Anika.", "아니카에게 물어보세요.", "Anika (아니카)", {}},
      {"no space before the bracket", "Ask Anika.", "물어보세요.", "Anika(아니카)", {{"Anika", "아니카"}}},
      {"not capitalised", "Ask anika.", "물어보세요.", "anika (아니카)", {}},
      {"two capitals at the start", "Ask ANika.", "물어보세요.", "ANika (아니카)", {}},
      {"not said", "Ask Laura.", "물어보세요.", "Anika (아니카)", {}},
      {"said in another case", "ask ANIKA.", "물어보세요.", "Anika (아니카)", {{"Anika", "아니카"}}},
      {"possessive", "Anika's team.", "팀.", "Anika (아니카)", {{"Anika", "아니카"}}},
      {"possessive with a capital S", "Anika'S team.", "팀.", "Anika (아니카)", {}},
      {"spaces ignored in the translation", "Ask Mary.", "메 리 에게", "Mary (메리)", {}},
      {"spaces ignored in the rendering", "Ask Mary.", "메리에게", "Mary (메 리)", {}},
      {"first of two renderings, trimmed",
       "Ask Anika.",
       "물어보세요.",
       "Anika ( 아니카 / 애니카 )",
       {{"Anika", "아니카"}}},
      {"second rendering present", "Ask Anika.", "애니카에게", "Anika (아니카 / 애니카)", {}},
      {"listed twice, reported once",
       "Ask Anika.",
       "물어보세요.",
       "Anika (아니카), Anika (애니카)",
       {{"Anika", "아니카"}}},
      {"only slashes inside", "Ask Anika.", "물어보세요.", "Anika ( / )", {}},
      {"order of the list",
       "Jira and Anika.",
       "그리고",
       "Anika (아니카) Jira (지라)",
       {{"Anika", "아니카"}, {"Jira", "지라"}}},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(find_term_mentions(c.source, c.translation, c.terms), ElementsAreArray(c.missing)) << c.what;
  }
}

TEST(MatchIgnoringSpaces, KeepsTheRenderingsANewTranslationStillLacks) {
  // "지 라" is compared as "지라" but must come back with its space. "Empty" is in no expected list,
  // as an empty string is found in any text.
  const std::vector<TermMention> missing = {{"Anika", "아니카"}, {"Jira", "지 라"}, {"Mary", "메리"}, {"Empty", ""}};
  struct Case {
    const char* what;
    std::string translation;
    std::vector<TermMention> still;
  };
  // The row with U+3000 inside 아니카 needs the translation stripped of Unicode white space, not just
  // of ASCII spaces.
  const std::vector<Case> cases = {
      {"none rendered", "물어보세요.", {{"Anika", "아니카"}, {"Jira", "지 라"}, {"Mary", "메리"}}},
      {"one rendered, the rest in order", "아니카에게 물어보세요.", {{"Jira", "지 라"}, {"Mary", "메리"}}},
      {"a rendering with spaces, written without", "지라에서 메리에게", {{"Anika", "아니카"}}},
      {"a rendering without spaces, written with", "메 리 에게, 아\u3000니카", {{"Jira", "지 라"}}},
      {"all rendered", "아니카 지라 메리", {}},
  };
  for (const Case& c : cases)
    EXPECT_THAT(match_ignoring_spaces(missing, c.translation), ElementsAreArray(c.still)) << c.what;
  EXPECT_THAT(match_ignoring_spaces({}, "아니카"), ElementsAreArray(std::vector<TermMention>{}));
}

TEST(CompactTextFilter, TestsTheRenderingWithoutWhiteSpaceAgainstACompactText) {
  EXPECT_TRUE(compact_text_filter({"Jira", "지 라"}, "물어보세요"));
  EXPECT_FALSE(compact_text_filter({"Jira", "지 라"}, "지라에서"));
  EXPECT_TRUE(compact_text_filter({"Jira", "지라"}, "지 라에서")) << "the translation is taken as already compact";
  EXPECT_FALSE(compact_text_filter({"Empty", " "}, "anything")) << "an empty rendering always occurs";
}

TEST(TermAlternatives, ThePiecesBetweenSlashesWithoutWhiteSpace) {
  const std::pair<std::string_view, std::vector<std::string>> cases[] = {
      {"A / B // ", {"A", "B"}},
      {"아 니카/애니카", {"아니카", "애니카"}},
      {"one", {"one"}},
      {" / \u3000/", {}},
      {"", {}},
  };
  for (const auto& [text, alternatives] : cases) EXPECT_EQ(term_alternatives(text), alternatives) << text;
}

TEST(EntriesMissingFrom, AWhiteSpaceRenderingIsNeverMissing) {
  // "Blank" strips to an empty string and so counts as found, 아니카 starts 아니카팀, and 지라 is not in
  // it: one entry of three is left.
  const std::vector<TermMention> missing = {{"Blank", " \t"}, {"Jira", "지 라"}, {"Anika", "아니카"}};
  EXPECT_THAT(entries_missing_from(missing, "아니카팀"), ElementsAreArray(std::vector<TermMention>{{"Jira", "지 라"}}));
}

// U+3000 and U+00A0 take three and two bytes in UTF-8, so a byte-by-byte check for ASCII spaces
// would leave them in.
TEST(StripWhitespace, RemovesEveryKindOfWhiteSpace) { EXPECT_EQ(strip_whitespace(" a\tb\u3000c\u00A0d\n"), "abcd"); }

}  // namespace
}  // namespace tavro::engine
