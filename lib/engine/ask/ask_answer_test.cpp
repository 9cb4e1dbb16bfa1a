// Reading the model's reply to a question and grounding its answer in the lines it cites.
#include "engine/ask/ask_answer.h"

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "translate/text/content_words.h"

namespace tavro::engine {

// PrintTo: an outcome as "kind: text [ids or words]", for the failures of these tests.
inline void PrintTo(const AnswerOutcome& outcome, std::ostream* out) {
  *out << answer_outcome_name(outcome);
  if (const auto* found = std::get_if<AnswerOutcome::Found>(&outcome.value)) {
    *out << ": " << found->text << " [";
    for (const auto id : found->lines) *out << id << " ";
    *out << "]";
  }
  if (const auto* withheld = std::get_if<AnswerOutcome::Withheld>(&outcome.value)) {
    *out << ": " << withheld->withheld_answer << " [";
    for (const auto& word : withheld->unsupported) *out << word << " ";
    *out << "]";
  }
}

namespace {

using nlohmann::json;

AnswerOutcome found(std::string text, std::vector<std::uint64_t> lines) {
  return {AnswerOutcome::Found{.text = std::move(text), .lines = std::move(lines)}};
}

AnswerOutcome withheld(std::string text, std::vector<std::string> words) {
  return {AnswerOutcome::Withheld{.withheld_answer = std::move(text), .unsupported = std::move(words)}};
}

const AnswerOutcome kNotSaid{AnswerOutcome::NotSaid{}};
const AnswerOutcome kUnavailable{AnswerOutcome::Unavailable{}};

TEST(JsonLineId, OneElementOfTheLines) {
  struct Case {
    const char* element;  // JSON text
    std::optional<std::uint64_t> id;
  };
  const Case cases[] = {
      {"3", 3},
      {R"("4")", 4},
      {R"("[5]")", 5},
      {R"(" 6 ")", 6},
      {R"(" [[7]] ")", 7},
      {R"("+7")", 7},
      {"-1", std::nullopt},
      {"2.5", std::nullopt},
      {"3.0", std::nullopt},
      {"1e2", std::nullopt},
      {R"("-")", std::nullopt},
      {R"("+")", std::nullopt},
      {R"("-3")", std::nullopt},
      {R"("")", std::nullopt},
      {R"("x")", std::nullopt},
      {R"("3a")", std::nullopt},
      {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
      {"18446744073709551616", std::nullopt},
      {R"("18446744073709551616")", std::nullopt},
      {"true", std::nullopt},
      {"null", std::nullopt},
      {"[3]", std::nullopt},
      {R"({"id":3})", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(json_line_id(json::parse(c.element)), c.id) << c.element;
}

class AskAnswerTest : public ::testing::Test {
 protected:
  AnswerOutcome parse(std::string_view reply) { return ask_answer_parse(reply, grounds()); }
  AnswerOutcome check(std::string_view answer, std::vector<std::uint64_t> cited) {
    return ask_answer_check(answer, cited, grounds());
  }
  AskGrounds grounds() {
    return AskGrounds{.lines = lines,
                      .notes = notes,
                      .shown = shown,
                      .question = question,
                      .question_terms = translate::content_words_en,
                      .names_and_terms = names};
  }

  std::vector<MeetingLine> lines = {
      {.heard = "Mina, can you take the report?", .speaker = "Jon", .id = 1},
      {.heard = "Yes, I will send it.", .translation = "네, 보낼게요.", .speaker = "Mina", .id = 2},
      {.heard = "The launch moves to Friday.", .id = 3},
      {.heard = "Hiring waits until the audit.", .id = 4},
      {.heard = "Lunch is at noon.", .id = 5},
  };
  MeetingNotes notes;
  std::vector<std::size_t> shown = {0, 1, 2, 3, 4};
  std::string question = "When is the launch?";
  std::string names;
};

TEST_F(AskAnswerTest, TheObjectBetweenTheFirstAndTheLastBrace) {
  EXPECT_EQ(parse(R"(Sure! {"answer": " Friday ", "lines": [3]} Hope that helps.)"), found("Friday", {3}));
  EXPECT_EQ(parse(R"({"answer":"Friday","lines":["3", "[3]", 2.5, -1, "x"], "extra": 1})"), found("Friday", {3}));
  EXPECT_EQ(parse(R"({"answer":"Friday","lines":[3]} {"answer":"Lunch","lines":[5]})"), kUnavailable);
  EXPECT_EQ(parse(R"({"answer":"Friday","lines":[3]} or maybe not}")"), kUnavailable);
  EXPECT_EQ(parse("no object at all"), kUnavailable);
  EXPECT_EQ(parse("} backwards {"), kUnavailable);
  EXPECT_EQ(parse(R"({"a":)" + std::string(200, '[') + std::string(200, ']') + "}"), kUnavailable);
  EXPECT_EQ(parse(R"({"answer":"Fri)"
                  "\xff"
                  R"(day","lines":[3]})"),
            kUnavailable);
}

TEST_F(AskAnswerTest, AnEmptyAnswerOrNoCitationIsNotSaid) {
  EXPECT_EQ(parse(R"({"answer":"","lines":[3]})"), kNotSaid);
  EXPECT_EQ(parse(R"({"answer":"  ","lines":[3]})"), kNotSaid);
  EXPECT_EQ(parse(R"({"answer":"Friday","lines":[]})"), kNotSaid);
  EXPECT_EQ(parse(R"({"answer":"Friday","lines":[-3, "x"]})"), kNotSaid);
  EXPECT_EQ(parse(R"({"answer":7,"lines":[3]})"), kNotSaid);
  EXPECT_EQ(parse(R"({"answer":"Friday","lines":"3"})"), kNotSaid);
}

TEST_F(AskAnswerTest, UnshownCitationsAreDroppedAndTheAnswerCitedAnew) {
  shown = {1, 2, 4};
  // Line 4 (position 3) says "audit" but was not shown; line 3 is found anew for "Friday".
  EXPECT_EQ(parse(R"({"answer":"Friday","lines":[4, 99]})"), found("Friday", {3}));
  // A wrong citation among shown lines: the lines holding the words are cited in its place.
  EXPECT_EQ(parse(R"({"answer":"Friday","lines":[5]})"), found("Friday", {3}));
  // No line holds "review": with no shown line cited the outcome is not said, never withheld...
  EXPECT_EQ(parse(R"({"answer":"after the review","lines":[4]})"), kNotSaid);
  // ...while a shown citation keeps its withheld result.
  EXPECT_EQ(parse(R"({"answer":"after the review","lines":[5]})"), withheld("after the review", {"after", "review"}));
}

TEST_F(AskAnswerTest, CitingAnewTakesAtMostThreeLinesTheLaterOnATie) {
  lines = {{.heard = "alpha", .id = 10}, {.heard = "okay", .id = 11},    {.heard = "gamma", .id = 12},
           {.heard = "okay", .id = 13},  {.heard = "epsilon", .id = 14}, {.heard = "okay", .id = 15},
           {.heard = "zeta", .id = 16},  {.heard = "okay", .id = 17},    {.heard = "alpha gamma", .id = 18}};
  shown = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  question = "What?";
  // 18 holds two words; epsilon and zeta tie at one each: the later line first.
  EXPECT_EQ(parse(R"({"answer":"alpha gamma epsilon zeta","lines":[99]})"),
            found("alpha gamma epsilon zeta", {14, 16, 18}));
  shown = {0, 2, 4, 6};
  EXPECT_EQ(parse(R"({"answer":"alpha gamma epsilon zeta","lines":[99]})"), kNotSaid)
      << "four lines would hold it; three may be cited";
}

TEST_F(AskAnswerTest, QuestionWordsAreExcusedUnlessTheyHoldADigit) {
  question = "When is the launch?";
  EXPECT_EQ(check("The launch is at noon", {5}), found("The launch is at noon", {5}));
  EXPECT_EQ(check("The launch is at noon, Friday", {5}), withheld("The launch is at noon, Friday", {"Friday"}));
  question = "Is the launch at 9?";
  EXPECT_EQ(check("The launch is at 9", {5}), withheld("The launch is at 9", {"9"}));
}

TEST_F(AskAnswerTest, WhatGroundsAnAnswer) {
  // The line before the cited one names Mina; its speaker and translation count too.
  EXPECT_EQ(check("Mina will send the report", {2}), found("Mina will send the report", {2}));
  EXPECT_EQ(check("Jon declined", {2}), withheld("Jon declined", {"declined"}));
  // Two lines away is too far.
  EXPECT_EQ(check("Mina sends it Friday", {1}), withheld("Mina sends it Friday", {"sends", "Friday"}));

  notes.decisions = {{.text = "Budget frozen", .lines = {5}}};
  notes.actions = {{.task = "Book room", .lines = {5}, .owner = "Dana", .due = "Monday"},
                   {.task = "Order pizza", .lines = {1}, .owner = "Eli"}};
  EXPECT_EQ(check("Budget frozen; Dana books the room by Monday", {5}),
            withheld("Budget frozen; Dana books the room by Monday", {"books"}));
  EXPECT_EQ(check("Eli orders pizza", {5}), withheld("Eli orders pizza", {"Eli", "orders", "pizza"}));

  // A names-and-terms entry the grounding mentions is said, its rendering with it.
  names = "MINA (미나), Kai: 카이";
  EXPECT_EQ(check("미나 will send it", {2}), found("미나 will send it", {2}));
  EXPECT_EQ(check("카이 will send it", {2}), withheld("카이 will send it", {"카이"}));
}

}  // namespace
}  // namespace tavro::engine
