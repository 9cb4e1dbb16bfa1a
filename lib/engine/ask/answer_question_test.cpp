// Answering a question on a scripted request function: when the model is asked, with what, through which
// request, and how the one retry and the stopped and failed requests end.
#include "engine/ask/answer_question.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ask/ask_prompt.h"

namespace tavro::engine {
namespace {

struct Asked {
  std::string instruction;
  std::string request;
  std::int32_t max_tokens = 0;
  bool yielding = false;
};

// ScriptedQuestions: replies in turn (the last repeats); an empty optional stops the request, a reply
// starting with "error:" fails it.
struct ScriptedQuestions {
  std::vector<std::optional<std::string>> replies = {std::string(R"({"answer":"Friday","lines":[2]})")};
  std::vector<Asked> asked;
  translate::LanguagePack pack = *translate::pack_by_code("ko-en");

  QuestionModel model() {
    return QuestionModel{.pack = pack,
                         .ask = [this](std::string_view instruction, std::string_view request, std::int32_t max_tokens,
                                       bool yielding, const StopCheck&) -> PlainOutcome {
                           asked.push_back({std::string(instruction), std::string(request), max_tokens, yielding});
                           const auto& reply = replies.at(std::min(asked.size() - 1, replies.size() - 1));
                           if (!reply) return std::optional<std::string>();
                           if (reply->starts_with("error:")) {
                             return std::unexpected(translate::TranslationError::request(reply->substr(6)));
                           }
                           return reply;
                         }};
  }
};

class AnswerQuestionTest : public ::testing::Test {
 protected:
  AskOutcome answer(std::string_view names = "") {
    return answer_question(script.model(), lines, notes, names, question, [] { return false; });
  }

  ScriptedQuestions script;
  std::vector<MeetingLine> lines = {{.heard = "좋아요.", .translation = "Okay.", .id = 1},
                                    {.heard = "금요일에 출시해요.", .translation = "We launch on Friday.", .id = 2}};
  MeetingNotes notes;
  QuestionExcerpt question{.id = 7, .text = "When is the launch?"};
};

AskOutcome outcome(AnswerOutcome::Kind kind) { return AnswerOutcome{std::move(kind)}; }

TEST_F(AnswerQuestionTest, AnsweredWithoutTheModel) {
  lines.clear();
  EXPECT_EQ(answer(), outcome(AnswerOutcome::NoLines{}));
  // A single line above the budget fits no request: nothing could be cited.
  lines = {{.heard = std::string(9001, 'a'), .id = 1}};
  EXPECT_EQ(answer(), outcome(AnswerOutcome::NotSaid{}));
  EXPECT_TRUE(script.asked.empty());
}

TEST_F(AnswerQuestionTest, OneRequestForAGroundedAnswer) {
  EXPECT_EQ(answer("  Mina (미나) \n"), outcome(AnswerOutcome::Found{.text = "Friday", .lines = {2}}));
  ASSERT_EQ(script.asked.size(), 1u);
  EXPECT_EQ(script.asked[0].instruction, std::string(script.pack.answer_prompt) + "\n\nNames and terms: Mina (미나)");
  const std::vector<std::size_t> all = {0, 1};
  EXPECT_EQ(script.asked[0].request, ask_prompt(lines, notes, all, question.text));
  EXPECT_EQ(script.asked[0].max_tokens, 240);
  EXPECT_TRUE(script.asked[0].yielding);
}

TEST_F(AnswerQuestionTest, TheFirstTwoTriesGiveWay) {
  for (std::uint32_t tries : {0u, 1u, 2u, 5u}) {
    question.tries = tries;
    (void)answer();
    EXPECT_EQ(script.asked.back().yielding, tries < 2) << tries;
  }
}

TEST_F(AnswerQuestionTest, AWithheldAnswerIsAskedForOnceMore) {
  struct Case {
    const char* what;
    std::optional<std::string> second;
    AskOutcome expected;
  };
  const Case cases[] = {
      {"grounded the second time", R"({"answer":"on Friday","lines":[2]})",
       outcome(AnswerOutcome::Found{.text = "on Friday", .lines = {2}})},
      {"withheld again: the second answer and its words", R"({"answer":"Friday on Venus","lines":[2]})",
       outcome(AnswerOutcome::Withheld{.withheld_answer = "Friday on Venus", .unsupported = {"Venus"}})},
      {"a worse second reply decides", "no JSON", outcome(AnswerOutcome::Unavailable{})},
      {"stopped", std::nullopt, std::optional<AnswerOutcome>()},
      {"failed", "error:HTTP 500", std::unexpected(translate::TranslationError::request("HTTP 500"))},
  };
  for (const Case& c : cases) {
    script.asked.clear();
    script.replies = {std::string(R"({"answer":"Friday on Mars","lines":[2]})"), c.second};
    EXPECT_EQ(answer(), c.expected) << c.what;
    ASSERT_EQ(script.asked.size(), 2u) << c.what;
    EXPECT_EQ(script.asked[1].request,
              script.asked[0].request +
                  "\n\nYour last answer used words the lines do not have: Mars. Answer again in the words of the "
                  "lines, or with an empty answer if they do not say.")
        << c.what;
    EXPECT_EQ(script.asked[1].instruction, script.asked[0].instruction) << c.what;
  }
}

TEST_F(AnswerQuestionTest, StoppedFailedAndUnreadableFirstReplies) {
  struct Case {
    std::optional<std::string> reply;
    AskOutcome expected;
  };
  const Case cases[] = {
      {std::nullopt, std::optional<AnswerOutcome>()},
      {"error:gone", std::unexpected(translate::TranslationError::request("gone"))},
      {"I cannot say.", outcome(AnswerOutcome::Unavailable{})},
      {R"({"answer":"","lines":[]})", outcome(AnswerOutcome::NotSaid{})},
  };
  for (const Case& c : cases) {
    script.asked.clear();
    script.replies = {c.reply};
    EXPECT_EQ(answer(), c.expected) << c.reply.value_or("stopped");
    EXPECT_EQ(script.asked.size(), 1u) << "no retry";
  }
}

}  // namespace
}  // namespace tavro::engine
