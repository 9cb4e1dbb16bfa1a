/*
 * Runs own_name against a scripted model that returns a fixed answer and keeps what it was asked.
 * The tests check both the resulting name and the number of requests, since the gate in front of
 * the model and the fallback behind it show only in the two together. A table covers the kinds of
 * answer, and a last test passes no model at all.
 */
#include "speakers/name_ask.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::speakers {
namespace {

using ::testing::ElementsAre;

// A scripted model: answers the given text (or fails) and records the requests.
class ScriptedModel : public NameModel {
 public:
  explicit ScriptedModel(Result<std::string> answer) : answer_(std::move(answer)) {}

  Result<std::string> chat(std::span<const ChatTurn> turns, std::int32_t max_tokens) override {
    // Copies the turns, because the span points into a vector local to own_name that is gone when
    // the test looks at them.
    requests.emplace_back(turns.begin(), turns.end());
    limits.push_back(max_tokens);
    return answer_;
  }

  std::vector<std::vector<ChatTurn>> requests;
  std::vector<std::int32_t> limits;

 private:
  Result<std::string> answer_;
};

TEST(OwnName, AsksTheModelOnlyForIntroductions) {
  ScriptedModel model(std::string(R"({"name": "David"})"));
  EXPECT_EQ(own_name(&model, "Let's look at the budget"), std::nullopt);
  // The gate has to stop the line before any request, whatever the model would have said.
  EXPECT_TRUE(model.requests.empty());

  EXPECT_EQ(own_name(&model, "Hi all, I'm Dave, David really"), "David");
  ASSERT_EQ(model.requests.size(), 1u);
  EXPECT_THAT(model.requests[0], ElementsAre(ChatTurn{std::string(kOwnNamePrompt), TurnRole::System},
                                             ChatTurn{"Hi all, I'm Dave, David really", TurnRole::User}));
  // Written as a number and not as kOwnNameTokens, so that changing the constant shows up here.
  EXPECT_THAT(model.limits, ElementsAre(40));
}

// `name` becomes the suffix of the test's name, so it must be unique and hold only letters, digits
// or underscores.
struct AskCase {
  const char* name;
  Result<std::string> answer;
  const char* line;
  std::optional<std::string> want;
};

class OwnNameAnswers : public ::testing::TestWithParam<AskCase> {};

TEST_P(OwnNameAnswers, TheModelOrThePattern) {
  ScriptedModel model(GetParam().answer);
  EXPECT_EQ(own_name(&model, GetParam().line), GetParam().want);
  // One request in every row, the failing one included: own_name does not retry, and each line of
  // the table has to pass the gate.
  EXPECT_EQ(model.requests.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, OwnNameAnswers,
    ::testing::Values(AskCase{"NameFromTheModel", std::string(R"({"name": "Mina"})"), "Mina here", "Mina"},
                      // The model says nobody: the pattern is not asked.
                      AskCase{"NullMeansNone", std::string(R"({"name": null})"), "I'm Sure it works", std::nullopt},
                      AskCase{"GarbageFallsBack", std::string("I cannot tell"), "My name is Mina", "Mina"},
                      AskCase{"MarkupFallsBack", std::string(R"({"name": "<img src=x>"})"), "This is Andrew", "Andrew"},
                      AskCase{"FailureFallsBack", fail(ErrorKind::Unavailable, "the model is busy"), "Andrew here",
                              "Andrew"},
                      AskCase{"PatternNameIsCapped", std::string("?"), "I'm Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                              "Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OwnName, WithoutAModelThePatternAnswers) {
  EXPECT_EQ(own_name(nullptr, "Hello, my name is Laura"), "Laura");
  // Looks like an introduction but names nobody, so the pattern must refuse it without a model to
  // help.
  EXPECT_EQ(own_name(nullptr, "I'm sure"), std::nullopt);
}

}  // namespace
}  // namespace tavro::speakers
