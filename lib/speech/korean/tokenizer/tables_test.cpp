/*
 * Pins down what the two table parsers accept, which value wins for a repeated entry, and the
 * exact text of their errors. Vocabulary inputs run through one table of cases that all look at
 * the piece "a". Merge inputs are checked by looking pairs up through merge_key, the way the ranks
 * are stored.
 */
#include "speech/korean/tokenizer/tables.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

// One input with its expected result: either the identifier of "a" or the full error message.
// `error` stays empty, and is not compared, where an identifier is expected.
struct VocabularyCase {
  const char* name;
  std::string text;
  std::optional<std::int64_t> id_of_a;  // none: the parse fails
  std::string error;
};

TEST(VocabularyParse, AcceptsSigned64BitIdentifiersOnly) {
  // The number's kind decides, not its value, so 4.0 and 1e2 are refused although they are whole.
  // The array value fails on the depth limit of 1 before its type is looked at, while "[1]" alone
  // is only one level deep and so reaches the object check.
  const VocabularyCase cases[] = {
      {"negative", R"({"a": -3})", -3, ""},
      {"largest", R"({"a": 9223372036854775807})", 9223372036854775807, ""},
      {"smallest", R"({"a": -9223372036854775808})", INT64_MIN, ""},
      {"last duplicate wins", R"({"a": 1, "b": 5, "a": 2})", 2, ""},
      {"white space after", "{\"a\": 7} \t\r\n", 7, ""},
      {"fraction", R"({"a": 1.5})", std::nullopt, "vocab.json: the value of a piece is not a 64-bit integer"},
      {"whole fraction", R"({"a": 4.0})", std::nullopt, "vocab.json: the value of a piece is not a 64-bit integer"},
      {"exponent", R"({"a": 1e2})", std::nullopt, "vocab.json: the value of a piece is not a 64-bit integer"},
      {"two to the 63", R"({"a": 9223372036854775808})", std::nullopt,
       "vocab.json: the value of a piece is not a 64-bit integer"},
      {"below the smallest", R"({"a": -9223372036854775809})", std::nullopt,
       "vocab.json: the value of a piece is not a 64-bit integer"},
      {"string value", R"({"a": "1"})", std::nullopt, "vocab.json: the value of a piece is not a 64-bit integer"},
      {"array value", R"({"a": [1]})", std::nullopt, "vocab.json: the JSON text is nested too deeply"},
      {"not an object", "[1]", std::nullopt, "vocab.json: the JSON text is not an object"},
      {"trailing text", R"({"a": 1} x)", std::nullopt, "vocab.json: the JSON text is not valid"},
      {"syntax error", R"({"a": 1,})", std::nullopt, "vocab.json: the JSON text is not valid"},
      {"not utf-8", "{\"\xff\": 1}", std::nullopt, "vocab.json: the JSON text is not valid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto vocabulary = vocabulary_parse(c.text);
    if (!c.id_of_a) {
      ASSERT_FALSE(vocabulary);
      EXPECT_EQ(vocabulary.error().kind, ErrorKind::InvalidInput);
      EXPECT_EQ(vocabulary.error().message, c.error);
      continue;
    }
    ASSERT_TRUE(vocabulary) << vocabulary.error().message;
    ASSERT_TRUE(vocabulary->contains("a"));
    EXPECT_EQ(vocabulary->at("a"), *c.id_of_a);
  }
}

TEST(VocabularyParse, ResolvesEscapesInPieces) {
  const auto vocabulary = vocabulary_parse(R"({"\u0120w": 11, "\"": 12})");
  ASSERT_TRUE(vocabulary) << vocabulary.error().message;
  EXPECT_EQ(vocabulary->size(), 2U);
  EXPECT_EQ(vocabulary->at("\u0120w"), 11);
  EXPECT_EQ(vocabulary->at("\""), 12);
}

// Returns nullopt for a missing pair, which keeps it apart from a pair of rank 0.
std::optional<std::size_t> rank_of(const MergeRanks& ranks, std::string_view left, std::string_view right) {
  const auto found = ranks.find(merge_key(left, right));
  if (found == ranks.end()) return std::nullopt;
  return found->second;
}

TEST(MergeRanksParse, SkipsVersionAndBlankLinesAndCountsMergeLinesOnly) {
  // The fourth line holds a space, a tab and the ideographic space U+3000, so it is blank by
  // Unicode's rules. Three merge lines remain, ranked 0, 1 and 2 across the skipped lines between
  // them.
  const auto ranks = merge_ranks_parse("#version: 0.2\n\na b\n \t\u3000\r\nc d e\r\n#version again\nf\tg h");
  ASSERT_TRUE(ranks) << ranks.error().message;
  EXPECT_EQ(ranks->size(), 3U);
  EXPECT_EQ(rank_of(*ranks, "a", "b"), 0U);
  EXPECT_EQ(rank_of(*ranks, "c", "d e"), 1U);   // split at the first space only
  EXPECT_EQ(rank_of(*ranks, "f\tg", "h"), 2U);  // a tab is no separator; the last line has no line feed
}

TEST(MergeRanksParse, KeepsTheLaterRankOfARepeatedPairAndNothingTrimmed) {
  // The third line repeats (a, b) and moves it from rank 0 to 2, while (c, d) keeps 1. A leading
  // space makes the left piece empty and a trailing one the right piece, and both lines still use
  // up a rank.
  const auto ranks = merge_ranks_parse("a b\nc d\na b\n x\ny \n");
  ASSERT_TRUE(ranks) << ranks.error().message;
  EXPECT_EQ(rank_of(*ranks, "a", "b"), 2U);
  EXPECT_EQ(rank_of(*ranks, "", "x"), 3U);
  EXPECT_EQ(rank_of(*ranks, "y", ""), 4U);
  EXPECT_EQ(rank_of(*ranks, "c", "d"), 1U);
}

// "bad" is the sixth line of the text but the third merge line, and its carriage return is not
// part of the message.
TEST(MergeRanksParse, NamesTheMergeLineWithoutASpaceByItsMergeNumber) {
  const auto ranks = merge_ranks_parse("#version: 0.2\n\na b\n\nc d\nbad\r\ne f\n");
  ASSERT_FALSE(ranks);
  EXPECT_EQ(ranks.error().kind, ErrorKind::InvalidInput);
  EXPECT_EQ(ranks.error().message, "merges.txt line 3: bad");
}

// With no line feed after it, the carriage return is content and belongs to the right piece.
TEST(MergeRanksParse, KeepsACarriageReturnThatEndsTheText) {
  const auto ranks = merge_ranks_parse("a b\r");
  ASSERT_TRUE(ranks) << ranks.error().message;
  EXPECT_EQ(rank_of(*ranks, "a", "b\r"), 0U);
}

TEST(MergeRanksParse, EmptyTextHasNoMerges) {
  const auto ranks = merge_ranks_parse("");
  ASSERT_TRUE(ranks);
  EXPECT_TRUE(ranks->empty());
}

}  // namespace
}  // namespace tavro::speech
