/*
 * Checks the request body, the reading of answers and whole_answer without any network. Request
 * bodies are compared both as JSON values and as written text, since values alone do not show key
 * order or number format. Answers are parsed from literal JSON, and whole_answer is given lambdas
 * that play the part of a post and feed its sink.
 */
#include "cloud/generate_content.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cloud/json_text.h"

namespace tavro::cloud {
namespace {

using translate::ChatMessage;
using translate::ChatRole;
using translate::TranslationError;
using GenerateContentJson = nlohmann::json;

// Builds an expected entry of "contents" on its own, so that the code under test is not compared
// with itself. The explicit array() keeps the single part inside a list.
GenerateContentJson turn(std::string text, std::string role) {
  return GenerateContentJson{{"parts", GenerateContentJson::array({GenerateContentJson{{"text", std::move(text)}}})},
                             {"role", std::move(role)}};
}

TEST(GenerateRequestBody, TurnsBecomeContentsAndSystemTextsOneInstruction) {
  struct Case {
    std::string name;
    std::vector<ChatMessage> messages;
    std::optional<std::uint32_t> budget;
    std::uint32_t limit;
    GenerateContentJson contents;
    std::optional<std::string> system;  // none: no "systemInstruction"
  };
  // The system turns "A" and "B" stand on both sides of a user turn, showing that they are joined
  // in order and leave no gap in "contents". Budget 512 and limit 7 show that the values are
  // passed through and not fixed. With only a system turn, "contents" is still present, as an
  // empty array.
  const std::vector<Case> cases = {
      {"no system turn",
       {{"Hello", ChatRole::User}},
       0,
       300,
       GenerateContentJson::array({turn("Hello", "user")}),
       std::nullopt},
      {"two system turns joined by a blank line",
       {{"A", ChatRole::System}, {"Hi", ChatRole::User}, {"B", ChatRole::System}},
       std::nullopt,
       300,
       GenerateContentJson::array({turn("Hi", "user")}),
       "A\n\nB"},
      {"an assistant turn is the model's, the order kept, texts untrimmed",
       {{" one ", ChatRole::User}, {"un", ChatRole::Assistant}, {"two\n", ChatRole::User}},
       512,
       7,
       GenerateContentJson::array({turn(" one ", "user"), turn("un", "model"), turn("two\n", "user")}),
       std::nullopt},
      {"only a system turn", {{"S", ChatRole::System}}, std::nullopt, 1, GenerateContentJson::array(), "S"},
  };
  for (const Case& c : cases) {
    // Initialised with "=", since braces around a single JSON value may wrap it in an array.
    const GenerateContentJson body = generate_request_body(c.messages, c.budget, c.limit);
    EXPECT_EQ(body.at("contents"), c.contents) << c.name;
    const GenerateContentJson& config = body.at("generationConfig");
    EXPECT_EQ(config.at("maxOutputTokens"), c.limit) << c.name;
    // nlohmann compares 0 and 0.0 as equal, so the next check alone would let a floating-point
    // zero pass.
    EXPECT_TRUE(config.at("temperature").is_number_integer()) << c.name;
    EXPECT_EQ(config.at("temperature"), 0) << c.name;
    EXPECT_EQ(config.contains("thinkingConfig"), c.budget.has_value()) << c.name;
    if (c.budget) {
      // The outer parentheses keep the macro from splitting its argument at the comma inside the
      // braces.
      EXPECT_EQ(config.at("thinkingConfig"), (GenerateContentJson{{"thinkingBudget", *c.budget}})) << c.name;
    }
    // ASSERT ends the test here, as at() below would throw on a missing key.
    ASSERT_EQ(body.contains("systemInstruction"), c.system.has_value()) << c.name;
    if (c.system) {
      EXPECT_EQ(
          body.at("systemInstruction"),
          (GenerateContentJson{{"parts", GenerateContentJson::array({GenerateContentJson{{"text", *c.system}}})}}))
          << c.name;
    }
  }
}

TEST(GenerateRequestBody, IsWrittenWithSortedKeysAndAnIntegerTemperature) {
  const std::vector<ChatMessage> messages = {{"Be brief.", ChatRole::System}, {"Hi", ChatRole::User}};
  // The exact text matters: a floating-point temperature would be written "0.0", and unsorted keys
  // would change the order of the lines.
  EXPECT_EQ(json_text_pretty(generate_request_body(messages, 0, 300)),
            R"({
  "contents": [
    {
      "parts": [
        {
          "text": "Hi"
        }
      ],
      "role": "user"
    }
  ],
  "generationConfig": {
    "maxOutputTokens": 300,
    "temperature": 0,
    "thinkingConfig": {
      "thinkingBudget": 0
    }
  },
  "systemInstruction": {
    "parts": [
      {
        "text": "Be brief."
      }
    ]
  }
})");
}

TEST(ThinkingBudget, TheLiteModelsThinkByThemselvesTheOthersNotAtAll) {
  EXPECT_EQ(thinking_budget_for("gemini-flash-lite-latest"), std::nullopt);
  EXPECT_EQ(thinking_budget_for("gemini-flash-latest"), 0u);
  EXPECT_EQ(thinking_budget_for("gemini-2.5-LITE"), 0u);  // the search is case-sensitive
}

TEST(AnswerText, JoinsTheFirstCandidatesTextPartsAndIgnoresEveryOtherShape) {
  struct Case {
    std::string answer;
    std::string text;
  };
  // In the second case "a" and "b" are kept, the part without "text" and the number 7 are skipped,
  // and the second candidate is not read, which gives "ab". The text of two blanks comes back as
  // it is, since trimming is left to whole_answer.
  const std::vector<Case> cases = {
      {R"({"candidates":[{"content":{"parts":[{"text":"Hel"},{"text":"lo"}]}}]})", "Hello"},
      {R"({"candidates":[{"content":{"parts":[{"text":"a"},{"inlineData":{}},{"text":7},{"text":"b"}]}},
                         {"content":{"parts":[{"text":"second"}]}}],"usageMetadata":{}})",
       "ab"},
      {R"({"candidates":[{"content":{"parts":[{"text":"  "}]},"finishReason":"STOP"}]})", "  "},
      {R"({"candidates":[]})", ""},
      {R"({"error":{"code":400,"message":"bad"}})", ""},
      {R"({"candidates":[{"finishReason":"SAFETY"}]})", ""},
      {R"({"candidates":[{"content":{"parts":{"text":"x"}}}]})", ""},
      {R"({"candidates":{"content":{}}})", ""},
      {R"([1,2])", ""},
      {R"("text")", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(answer_text(GenerateContentJson::parse(c.answer)), c.text) << c.answer;
}

TEST(WholeAnswer, ReadsTheBodyAsOneJsonTextAndTrimsItsText) {
  struct Case {
    std::string name;
    std::vector<std::string> pieces;
    std::string expected;  // the text, or the failure's display
  };
  // Exactly the limit, 4 << 20 = 4194304 bytes: this piece is still accepted, and the single "x"
  // after it is the byte too many.
  const std::string big(kMaxAnswerBytes, ' ');
  const std::vector<Case> cases = {
      {"in pieces", {R"({"candidates":[{"content":{"parts":[{"te)", R"(xt":" 안녕 "}]}}]})"}, "안녕"},
      {"white space only",
       {R"({"candidates":[{"content":{"parts":[{"text":" \u3000"}]}}]})"},
       "translation request: vertex: no text in the answer"},
      {"no candidates", {R"({"candidates":[]})"}, "translation request: vertex: no text in the answer"},
      {"not JSON", {"<html>"}, "translation request: vertex: the JSON text is not valid"},
      {"too large", {big, "x"}, "translation request: vertex: the reply's body is larger than 4194304 bytes"},
  };
  for (const Case& c : cases) {
    auto text = whole_answer(
        [&](const BodySink& sink) -> PostResult {
          for (const std::string& piece : c.pieces) {
            // Stops when the sink says so, yet success is returned below; the "too large" failure
            // therefore has to come from whole_answer's own record.
            if (!sink(piece)) break;
          }
          return {};
        },
        "vertex: ");
    EXPECT_EQ(text ? *text : text.error().display(), c.expected) << c.name;
  }
  // The sink is never called, so the body stays empty; unless the post's failure is looked at
  // first, the result would be a JSON error.
  auto failed = whole_answer(
      [](const BodySink&) -> PostResult { return std::unexpected(TranslationError::request("HTTP 503")); }, "vertex: ");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().display(), "translation request: HTTP 503");  // the post's failure, unchanged
}

}  // namespace
}  // namespace tavro::cloud
