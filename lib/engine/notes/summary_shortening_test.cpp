/*
 * Drives whole shortening rounds with a scripted model, and feeds condensed_summary single answers
 * directly. The fixture closes two parts, and the tests then look at the queue, the part texts,
 * the joined summary and the retry time. Time is passed in as a value, so no test waits.
 */
#include "engine/notes/summary_shortening.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

const base::SteadyTime kShorteningStart = base::SteadyTime{} + std::chrono::hours(1);
constexpr std::string_view kPart =
    "The team met on Monday. The budget for Q3 was cut by ten percent. Tom will send "
    "the report by Friday. Mina thanked everyone.";

class ShorteningTest : public ::testing::Test {
 protected:
  ShorteningTest() {
    // One sentence is too short to be queued, so only the four-sentence part that follows, index
    // 1, ends up in the shortening queue.
    summary_part_close(keeper, {.text = "Hello.", .first_line = 1, .last_line = 2});
    summary_part_close(keeper, {.text = std::string(kPart), .first_line = 3, .last_line = 40});
  }

  // model: answers `answers` in turn (the last repeats); none stops the round, "error:" fails it.
  NotesModel model() {
    // The lambda captures the fixture, so each model() shares the same script and the same log of
    // requests.
    return NotesModel{.pack = pack,
                      .ask = [this](std::string_view instruction, std::string_view request, std::int32_t,
                                    const StopCheck&) -> PlainOutcome {
                        asked.emplace_back(std::string(instruction) + "|" + std::string(request));
                        // The request was logged just above, so size minus one is this call's
                        // zero-based turn; the minimum makes the last answer repeat. A test has to
                        // fill `answers` before a round, since at() throws on an empty list.
                        const auto& answer = answers.at(std::min(asked.size() - 1, answers.size() - 1));
                        if (!answer) return std::optional<std::string>();
                        if (answer->starts_with("error:"))
                          return std::unexpected(translate::TranslationError::request("down"));
                        return answer;
                      }};
  }

  translate::LanguagePack pack = *translate::pack_by_code("ko-en");
  NotesKeeper keeper = notes_keeper_new(kTranslatorNotes);
  std::vector<std::optional<std::string>> answers;
  std::vector<std::string> asked;
};

TEST_F(ShorteningTest, AShorterGroundedTextReplacesThePart) {
  // Guards the premise: without a queued part the round would return unchanged and never ask the
  // model.
  ASSERT_EQ(keeper.shortening, (std::deque<std::size_t>{1}));
  answers = {
      std::string(R"({"summary": "The Q3 budget was cut by ten percent. Tom will send the report by Friday."})")};
  const NotesStepResult done = shorten_summary_part(keeper, model(), "", kShorteningStart, {});
  ASSERT_TRUE(done.has_value());
  ASSERT_TRUE(done->has_value());
  EXPECT_TRUE((*done)->changed);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], std::string(kShortenInstruction) + "|Summary part: " + std::string(kPart));
  EXPECT_EQ(keeper.summary_parts[1],
            (SummaryPart{.text = "The Q3 budget was cut by ten percent. Tom will send the report by Friday.",
                         .first_line = 3,
                         .last_line = 40}));
  ASSERT_TRUE(keeper.notes.summary);
  // The short first part is still there, joined by a space in front of the rewritten one.
  EXPECT_EQ(keeper.notes.summary->text, "Hello. " + keeper.summary_parts[1].text);
  EXPECT_TRUE(keeper.shortening.empty());
}

TEST_F(ShorteningTest, WhatIsNotShorterOrSaysMoreIsThrownAway) {
  struct Case {
    const char* what;
    std::string answer;
  };
  // The cases fail at different checks. The first joins the last two sentences with a comma, which
  // passes the limit of three but saves no weight; the third is lighter but has four sentences;
  // the last is not JSON at all.
  const std::vector<Case> cases = {
      {"equal weight", R"({"summary": "The team met on Monday. The budget for Q3 was cut by ten percent. Tom will )"
                       R"(send the report by Friday, Mina thanked everyone."})"},
      {"a word the part does not have", R"({"summary": "The budget was doubled."})"},
      {"four sentences", R"({"summary": "Team met. Budget cut. Tom sends. Mina thanked."})"},
      {"another language", R"({"summary": "예산이 줄었다."})"},
      {"no summary", R"({"topics": []})"},
      {"unreadable", "The budget was cut."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh copy, so one that wrongly changed the part could not affect
    // the next.
    NotesKeeper copy = keeper;
    EXPECT_FALSE(condensed_summary(copy, 1, c.answer, pack, "").changed);
    EXPECT_EQ(copy.summary_parts[1].text, kPart);
  }
  // A name the part mentions brings its other form.
  NotesKeeper named = keeper;
  // "Toms" is not in the part, but "Tom" is, so the entry "Tom (Toms)" joins the evidence and
  // covers the other form.
  EXPECT_TRUE(condensed_summary(named, 1, R"({"summary": "Toms will send the report by Friday."})", pack, "Tom (Toms)")
                  .changed);
}

TEST_F(ShorteningTest, AStoppedRoundTriesTheSamePartAgainAndAFailedOneLeavesItLong) {
  answers = {std::nullopt, std::string(R"({"summary": "The Q3 budget was cut."})")};
  NotesStepResult stopped = shorten_summary_part(keeper, model(), "", kShorteningStart, {});
  ASSERT_TRUE(stopped.has_value());
  EXPECT_FALSE(stopped->has_value());
  EXPECT_EQ(keeper.shortening, (std::deque<std::size_t>{1}));
  EXPECT_EQ(keeper.retry_not_before, kShorteningStart + std::chrono::seconds(3));
  EXPECT_EQ(keeper.stops, 0u) << "a shortening round counts no stop";
  // The same time is passed again, before retry_not_before, and the round still runs:
  // shorten_summary_part sets that time but does not check it. This second call takes the second
  // scripted answer.
  NotesStepResult answered = shorten_summary_part(keeper, model(), "", kShorteningStart, {});
  ASSERT_TRUE(answered.has_value() && answered->has_value());
  EXPECT_EQ(keeper.summary_parts[1].text, "The Q3 budget was cut.");

  summary_part_close(keeper, {.text = std::string(kPart), .first_line = 41, .last_line = 60});
  // The log already holds two requests, so the next turn is past the end of this one-entry list
  // and is clamped to its only answer.
  answers = {std::string("error:")};
  EXPECT_FALSE(shorten_summary_part(keeper, model(), "", kShorteningStart, {}).has_value());
  EXPECT_TRUE(keeper.shortening.empty());
  EXPECT_EQ(keeper.retry_not_before, kShorteningStart + std::chrono::seconds(15));
  // The newly closed part has index 2 and keeps its long text, although it has left the queue.
  EXPECT_EQ(keeper.summary_parts[2].text, kPart);
  EXPECT_EQ(keeper.failures, 0u);
}

}  // namespace
}  // namespace tavro::engine
