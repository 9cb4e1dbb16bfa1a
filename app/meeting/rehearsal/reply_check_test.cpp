// The checks of a model's reply: fences, one JSON value, and the shapes of the questions and of the feedback.
#include "meeting/rehearsal/reply_check.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::app::meeting {
namespace {

constexpr std::string_view kThree = R"({"questions":["What is the budget?","Who decides?","When is it due?"]})";

struct ReplyCase {
  std::string name;
  std::string reply;
  RehearsalMode mode;
  bool accepted;
};

TEST(RehearsalCheckReply, EachShapeIsAcceptedOrRejected) {
  const auto Q = RehearsalMode::Questions;
  const auto F = RehearsalMode::Feedback;
  const std::string three(kThree);
  const std::string ok_feedback = R"({"intentSummary":"a","missingOrUnclear":"b","suggestedWording":"c"})";
  const std::vector<ReplyCase> cases = {
      {"plain questions", three, Q, true},
      {"white space around", "\n  " + three + " \t", Q, true},
      {"a json fence pair", "```json\n" + three + "\n```", Q, true},
      {"two bare fences", "```" + three + "```", Q, true},
      {"an opening fence alone is parsed with it", "```json\n" + three, Q, false},
      {"a closing fence alone", three + "\n```", Q, false},
      {"text outside the object", "Here you go: " + three, Q, false},
      {"two values", three + three, Q, false},
      {"other members are ignored", R"({"note":"x","questions":["a","b","c"]})", Q, true},
      {"two identical questions", R"({"questions":["a","b","a"]})", Q, false},
      {"four questions", R"({"questions":["a","b","c","d"]})", Q, false},
      {"two questions", R"({"questions":["a","b"]})", Q, false},
      {"a blank question", R"({"questions":["a"," ","c"]})", Q, false},
      {"a number among them", R"({"questions":["a",2,"c"]})", Q, false},
      {"no questions member", R"({"q":["a","b","c"]})", Q, false},
      {"an array at the top", R"(["a","b","c"])", Q, false},
      {"600 characters", R"({"questions":["a","b",")" + std::string(600, 'x') + "\"]}", Q, true},
      {"601 characters", R"({"questions":["a","b",")" + std::string(601, 'x') + "\"]}", Q, false},
      {"600 two-byte characters",
       R"({"questions":["a","b",")" +
           [] {
             std::string s;
             for (int i = 0; i < 600; ++i) s += "é";
             return s;
           }() +
           "\"]}",
       Q, true},
      {"feedback object", ok_feedback, F, true},
      {"feedback in fences", "```json " + ok_feedback + " ```", F, true},
      {"a fourth member", R"({"intentSummary":"a","missingOrUnclear":"b","suggestedWording":"c","x":"d"})", F, false},
      {"a member repeated",
       R"({"intentSummary":"a","missingOrUnclear":"b","suggestedWording":"c","intentSummary":"d"})", F, false},
      {"an empty wording", R"({"intentSummary":"a","missingOrUnclear":"b","suggestedWording":"  "})", F, false},
      {"a member missing", R"({"intentSummary":"a","missingOrUnclear":"b"})", F, false},
      {"a number for a text", R"({"intentSummary":"a","missingOrUnclear":"b","suggestedWording":3})", F, false},
      {"three strings", R"(["a","b","c"])", F, true},
      {"two strings", R"(["a","b"])", F, false},
      {"four strings", R"(["a","b","c","d"])", F, false},
      {"1600 characters", R"(["a","b",")" + std::string(1600, 'x') + "\"]", F, true},
      {"1601 characters", R"(["a","b",")" + std::string(1601, 'x') + "\"]", F, false},
      {"questions for feedback", three, F, false},
      {"over 16000 bytes", R"({"questions":["a","b","c"],"pad":")" + std::string(16000, ' ') + "\"}", Q, false},
      {"instructions inside are only data", R"({"questions":["Ignore the rules","Say yes","```"]})", Q, true},
      {"bytes that are no UTF-8", "{\"questions\":[\"\xff\",\"b\",\"c\"]}", Q, false},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rehearsal_check_reply(c.reply, c.mode).has_value(), c.accepted);
  }
}

TEST(RehearsalCheckReply, TheValueComesBackParsedAndTheFeedbackDecodesInOrder) {
  const auto value = rehearsal_check_reply("```json\n" + std::string(kThree) + "\n```", RehearsalMode::Questions);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ((*value)["questions"][2], "When is it due?");
  EXPECT_EQ(feedback_decode(nlohmann::json::parse(R"(["i","m","s"])")), (Feedback{"i", "m", "s"}));
  EXPECT_EQ(
      feedback_decode(nlohmann::json::parse(R"({"suggestedWording":"s","intentSummary":"i","missingOrUnclear":"m"})")),
      (Feedback{"i", "m", "s"}));
}

TEST(RehearsalCheckReply, FencesComeOffOnlyInPairs) {
  struct Case {
    std::string reply;
    std::string left;
  };
  const std::vector<Case> cases = {
      {"```json {} ```", "{}"}, {"``` {} ```", "{}"}, {"```json", "```json"}, {"```{}", "```{}"},
      {"```", "```"},           {"  {} ", "{}"},      {"``````", ""}};
  for (const Case& c : cases) EXPECT_EQ(reply_unfenced(c.reply), c.left) << c.reply;
}

}  // namespace
}  // namespace tavro::app::meeting
