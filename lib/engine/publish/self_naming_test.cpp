#include "engine/publish/self_naming.h"

#include <deque>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "speakers/names.h"

namespace tavro::engine {
namespace {

using ::testing::Optional;

// The model answers the queued texts in turn (a missing one is a failed request) and keeps what it was asked.
class ScriptedModel final : public speakers::NameModel {
 public:
  std::deque<std::optional<std::string>> answers;
  std::vector<std::string> asked;
  std::int32_t max_tokens = 0;

  Result<std::string> chat(std::span<const speakers::ChatTurn> turns, std::int32_t tokens) override {
    asked.push_back(turns.back().text);
    max_tokens = tokens;
    std::optional<std::string> answer;
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    if (!answer) return fail(ErrorKind::Unavailable, "translation server: stopped");
    return *answer;
  }
};

class SelfNamingTest : public ::testing::Test {
 protected:
  std::optional<std::string> name(std::optional<std::uint32_t> speaker, std::string_view text, bool with_model = true) {
    return speaker_self_name(names, with_model ? &model : nullptr, participants, speaker, text);
  }

  SelfNames names{.enabled = true};
  ScriptedModel model;
  std::string participants;
};

TEST_F(SelfNamingTest, TheModelsAnswerNamesTheSpeakerOnce) {
  model.answers = {R"({"name": "David"})"};
  EXPECT_THAT(name(1, "Hello everyone, I'm David from the sales team."), Optional(std::string("David")));
  EXPECT_EQ(model.max_tokens, 40);
  EXPECT_EQ(model.asked, std::vector<std::string>{"Hello everyone, I'm David from the sales team."});
  // Named once: a later introduction is not even asked about.
  EXPECT_EQ(name(1, "Actually, my name is Laura."), std::nullopt);
  EXPECT_EQ(model.asked.size(), 1u);
  EXPECT_EQ(names.given, (std::vector<std::pair<std::uint32_t, std::string>>{{1, "David"}}));
}

TEST_F(SelfNamingTest, ANullNameGivesNoLabelEvenWhenThePatternFindsOne) {
  model.answers = {R"({"name": null})"};
  EXPECT_EQ(name(2, "I'm David."), std::nullopt);
  EXPECT_FALSE(names.named.contains(2));  // may be asked again
}

TEST_F(SelfNamingTest, TheModelIsAskedOnlyAboutSelfIntroductions) {
  EXPECT_EQ(name(1, "Let's look at the budget."), std::nullopt);
  EXPECT_TRUE(model.asked.empty());
}

TEST_F(SelfNamingTest, ThePatternStandsInForAMissingFailedOrUnusableModel) {
  struct Case {
    const char* name;
    bool with_model;
    std::optional<std::string> answer;
  };
  const std::vector<Case> cases = {
      {"no model", false, std::nullopt},
      {"a failed request", true, std::nullopt},
      {"an unreadable answer", true, "Sure! The speaker is called David."},
      {"markup as the name", true, R"({"name": "<script>alert(1)</script>"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SelfNames fresh{.enabled = true};
    names = fresh;
    model.answers = {c.answer};
    EXPECT_THAT(name(4, "Good morning, my name is Mina.", c.with_model), Optional(std::string("Mina")));
  }
}

TEST_F(SelfNamingTest, ALongNameFromTheModelIsCapped) {
  model.answers = {R"({"name": "Alexandra Bartholomew Constantine Dimitriou Evangelista"})"};
  auto label = name(3, "I'm Alexandra.");
  ASSERT_TRUE(label);
  EXPECT_LE(label->size(), speakers::kNameMaxChars);
  EXPECT_EQ(label->rfind("Alexandra", 0), 0u);
}

TEST_F(SelfNamingTest, TheLabelTakesTheRoleOfTheParticipantList) {
  participants = "Laura (project lead), Mina (design)";
  EXPECT_THAT(name(1, "Hi, I'm Laura.", false), Optional(std::string("Laura(project lead)")));
  // The role label is handed out once; a second Laura gets her name alone.
  EXPECT_THAT(name(2, "And I'm Laura too.", false), Optional(std::string("Laura")));
}

TEST_F(SelfNamingTest, NothingWithoutASpeakerOrWhenSwitchedOff) {
  EXPECT_EQ(name(std::nullopt, "I'm David.", false), std::nullopt);
  names.enabled = false;
  EXPECT_EQ(name(1, "I'm David.", false), std::nullopt);
  EXPECT_TRUE(names.given.empty());
}

}  // namespace
}  // namespace tavro::engine
