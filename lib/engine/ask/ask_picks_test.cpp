/*
 * Checks the line ranking, the word search and the repair picks on small hand-made inputs whose
 * results can be worked out by eye.
 */
#include "engine/ask/ask_picks.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "translate/text/words.h"

namespace tavro::engine {
namespace {

TEST(AskRankOrder, HighestScoreFirstThenTheLaterLine) {
  const std::vector<std::uint32_t> scores{3, 5, 5, 0};
  std::vector<std::size_t> order(scores.size());
  std::iota(order.begin(), order.end(), 0);
  std::ranges::sort(order, [&](std::size_t a, std::size_t b) { return ask_rank_order(a, b, scores); });
  // Indices 1 and 2 tie on 5, so the later one leads; index 3 scores 0 and is still ranked, last.
  EXPECT_EQ(order, (std::vector<std::size_t>{2, 1, 0, 3}));
  EXPECT_EQ(scored_line_indices(scores, 0, scores.size()), (std::vector<std::size_t>{0, 1, 2}));
  // The end of 10 is cut to the four scores, and index 3 is left out for its zero.
  EXPECT_EQ(scored_line_indices(scores, 2, 10), (std::vector<std::size_t>{2}));
}

TEST(LineWordMatches, SearchesSpeakerSourceAndTargetAndSkipsMissingLines) {
  const std::vector<MeetingLine> lines{
      {.heard = "The budget is ten.", .translation = "예산은 10이에요.", .id = 7},
      {.heard = "Hiring waits.", .translation = "채용은 미뤄요.", .speaker = "Mina", .id = 8}};
  const std::vector<AnswerWord> words{{.forms = {"budget"}},
                                      {.forms = {"mina", "minsu"}},
                                      {.forms = {translate::match_fold("예산")}},
                                      {.forms = {" the"}}};
  // Index 2 is past the two lines and is skipped; the results keep the candidates' order, so id 8
  // precedes id 7.
  const std::vector<std::size_t> candidates{1, 2, 0};
  const std::vector<WordMatches> matches = line_word_matches(candidates, lines, words);
  // A line without a speaker begins with one space: " the" matches its source's start.
  EXPECT_EQ(matches, (std::vector<WordMatches>{{.id = 8, .words = {1}}, {.id = 7, .words = {0, 2, 3}}}));
}

TEST(RepairPicks, TakeTheFirstUsefulThenTheBestWithTheLaterLineOnATie) {
  const std::vector<WordMatches> candidates{
      {.id = 3, .words = {0}}, {.id = 5, .words = {1, 2}}, {.id = 9, .words = {2, 3}}, {.id = 4, .words = {0, 1, 2}}};
  RepairChoice choice{.chosen = {}, .covered = {0}};
  // Id 3 holds only word 0, which is covered, so id 5 is first with words 1 and 2.
  const std::optional<RepairPick> first = repair_next_line(candidates, choice);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, (RepairPick{.count = 2, .id = 5}));
  // Ids 9 and 4 remain, each with two uncovered words like id 5; id 9 wins as the highest.
  EXPECT_EQ(repair_best_line(std::span(candidates).subspan(2), choice, *first), (RepairPick{.count = 2, .id = 9}));

  // Chosen lines and lines holding only covered words are never returned.
  choice = RepairChoice{.chosen = {9, 4}, .covered = {0, 1, 2}};
  // Id 9 holds the uncovered word 3 but is already chosen; ids 3 and 5 hold nothing uncovered.
  EXPECT_FALSE(repair_next_line(candidates, choice));
  const RepairPick none{.count = 0, .id = 0};
  EXPECT_EQ(repair_best_line(candidates, choice, none), none);
}

}  // namespace
}  // namespace tavro::engine
