/*
 * Pins down the edge cases of the request tools with literal inputs: the numbering of batch
 * answers, the reply limit, currency findings, time-out errors and condensed texts. The byte sizes
 * of the rule and the note are tested too, because the tools' length test uses the number 132
 * directly. The condensed cases build their requests from the same constants that the tools search
 * for.
 */
#include "translate/requests/request_tools.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

using Lines = std::optional<std::vector<std::string>>;

TEST(RequestTools, SplitLinesExact) {
  EXPECT_EQ(split_lines_exact("1. a\n2) b", 2), (Lines{{"a", "b"}}));
  EXPECT_EQ(split_lines_exact("1. a\r\n\n  \n2.  b  \r\n", 2), (Lines{{"a", "b"}}));  // blank lines ignored
  // The count is right, but the second line must carry the number 2.
  EXPECT_EQ(split_lines_exact("1. a\n3. b", 2), std::nullopt);
  EXPECT_EQ(split_lines_exact("1. a", 2), std::nullopt);
  EXPECT_EQ(split_lines_exact("1.\n2. b", 2), std::nullopt);
  EXPECT_EQ(split_lines_exact("1: a\n2. b", 2), std::nullopt);
  EXPECT_EQ(split_lines_exact("10. a", 1), std::nullopt);  // another digit after the number
  EXPECT_EQ(split_lines_exact("a\n2. b", 2), std::nullopt);
  // No lines were expected and none came: an empty list, which is not the same as nullopt.
  EXPECT_EQ(split_lines_exact("", 0), (Lines{std::vector<std::string>{}}));
  std::string eleven;
  for (int i = 1; i <= 11; ++i) eleven += std::to_string(i) + ". line " + std::to_string(i) + "\n";
  const Lines parts = split_lines_exact(eleven, 11);
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->back(), "line 11");
}

TEST(RequestTools, MaxReplyTokens) {
  EXPECT_EQ(max_reply_tokens(std::string(100, 'x')), 300u);
  EXPECT_EQ(max_reply_tokens("Hi"), 26u);
  EXPECT_EQ(max_reply_tokens(""), 20u);
  // Two characters but six bytes in UTF-8: 3 × 2 + 20 = 26, where counting bytes would give 38.
  EXPECT_EQ(max_reply_tokens("  안녕  "), 26u);  // characters of the trimmed text
  EXPECT_EQ(max_reply_tokens(std::string(2'000'000, 'x')), 300u);
}

TEST(RequestTools, NumbersWorthChecking) {
  const numguard::NumberReport currency = {{"20 euros", numguard::FindingKind::AddedCurrency}};
  // Used below with the same source as the currency finding: a missing number alone is not worth
  // asking again.
  const numguard::NumberReport missing = {{"20", numguard::FindingKind::MissingNumber}};
  EXPECT_TRUE(numbers_worth_checking("It costs 20 dollars.", currency));
  EXPECT_FALSE(numbers_worth_checking("It costs a lot.", currency));
  EXPECT_FALSE(numbers_worth_checking("It costs 20 dollars.", missing));
  EXPECT_FALSE(numbers_worth_checking("It costs 20 dollars.", {}));
}

TEST(RequestTools, ToneAndTimeouts) {
  EXPECT_FALSE(tone_is_polite("casual"));
  EXPECT_TRUE(tone_is_polite("Casual"));
  EXPECT_TRUE(tone_is_polite(""));
  EXPECT_TRUE(tone_is_polite("polite"));
  EXPECT_TRUE(is_timeout(TranslationError::request("timeout after 30 s")));
  EXPECT_TRUE(is_timeout(TranslationError::request("the request timed out")));
  // The text would match, but the error is not of the kind Request.
  EXPECT_FALSE(is_timeout(TranslationError::server("timeout")));
  EXPECT_FALSE(is_timeout(TranslationError::stopped()));
  EXPECT_FALSE(is_timeout(TranslationError::request("no logits")));
}

TEST(RequestTools, CondensedTexts) {
  EXPECT_EQ(kCondensedRule.size(), 614u);
  EXPECT_EQ(kCondensedNote.size(), 133u);
  EXPECT_TRUE(kCondensedRule.starts_with(
      "Condensed captions are on, and this rule comes before the rule to translate every clause"));
}

TEST(RequestTools, CondensedRequests) {
  const std::string note(kCondensedNote);
  // Text follows the rule, so the copy must join what stands before and after it with a single
  // blank line.
  const std::string system = "Translate.\n\n" + std::string(kCondensedRule) + "\n\nNames and terms: A";
  const std::vector<ChatMessage> condensed = {
      {system, ChatRole::System},
      {"Sentence to translate: Hi\n\n" + note, ChatRole::User},
      {note, ChatRole::Assistant},
  };
  EXPECT_TRUE(asks_condensed(condensed));
  // The assistant turn keeps the note, since only user turns lose it.
  EXPECT_EQ(messages_copy(condensed), (std::vector<ChatMessage>{{"Translate.\n\nNames and terms: A", ChatRole::System},
                                                                {"Sentence to translate: Hi", ChatRole::User},
                                                                {note, ChatRole::Assistant}}));
  EXPECT_TRUE(asks_condensed(std::vector<ChatMessage>{{note, ChatRole::User}}));  // the note alone
  // The turn stays in the list with an empty text rather than being dropped.
  EXPECT_EQ(messages_copy(std::vector<ChatMessage>{{note, ChatRole::User}}),
            (std::vector<ChatMessage>{{"", ChatRole::User}}));
  // 132 bytes, one short of the note.
  EXPECT_FALSE(asks_condensed(std::vector<ChatMessage>{{note.substr(1), ChatRole::User}}));  // shorter
  // The note counts only in a user turn, whatever other turns end with.
  EXPECT_FALSE(asks_condensed(std::vector<ChatMessage>{{note, ChatRole::System}, {note, ChatRole::Assistant}}));
  EXPECT_FALSE(asks_condensed({}));
  const std::vector<ChatMessage> plain = {{"Translate.", ChatRole::System},
                                          {"Sentence to translate: Hi", ChatRole::User}};
  EXPECT_EQ(messages_copy(plain), plain);
}

}  // namespace
}  // namespace tavro::translate
