/*
 * Checks the keeper's bookkeeping apart from the model's answer: what a round's end does to the
 * batch override, the waiting lines and the retry state, how summary parts are queued and joined,
 * and which topic an item falls under. Each test writes the keeper's fields directly to reach its
 * starting state, then calls one function and reads the fields back.
 */
#include "engine/notes/notes_keeper.h"

#include <chrono>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

// Fills both lists by hand, because a round's end takes lines from `pending` only and the test
// compares the two afterwards.
void push(NotesKeeper& keeper, std::uint64_t id) {
  keeper.heard_ids.push_back(id);
  keeper.pending.push_back({.line = {.heard = "line", .id = id}});
}

TEST(NotesRoundEnd, AnOverrideDoublesBackUntilItReachesTheBatchSize) {
  // After stopped rounds left 4 of 24, the answered rounds give 8, 16, then none.
  NotesKeeper keeper = notes_keeper_new(kTranslatorNotes);
  keeper.batch_override = 4;
  std::vector<std::optional<std::size_t>> seen;
  for (int i = 0; i < 3; ++i) {
    notes_round_end(keeper, 0, base::SteadyTime{});
    seen.push_back(keeper.batch_override);
  }
  EXPECT_EQ(seen, (std::vector<std::optional<std::size_t>>{8, 16, std::nullopt}));

  // Here 4 doubles to 8 and the override is gone at once, so this batch size is at most 8.
  NotesKeeper small = notes_keeper_new(kModelFunctionNotes);
  small.batch_override = 4;
  notes_round_end(small, 0, base::SteadyTime{});
  EXPECT_EQ(small.batch_override, std::nullopt);
}

TEST(NotesRoundEnd, RemovesTheUsedLinesAndResetsTheRun) {
  NotesKeeper keeper = notes_keeper_new(kTranslatorNotes);
  for (std::uint64_t id = 1; id <= 3; ++id) push(keeper, id);
  keeper.cue = true;
  keeper.failures = 1;
  keeper.stops = 2;
  keeper.retry_not_before = base::SteadyTime{} + std::chrono::seconds(9);
  const base::SteadyTime now = base::SteadyTime{} + std::chrono::seconds(5);
  notes_round_end(keeper, 2, now);
  ASSERT_EQ(keeper.pending.size(), 1u);
  EXPECT_EQ(keeper.pending.front().line.id, 3u);
  EXPECT_FALSE(keeper.cue);
  EXPECT_EQ(keeper.failures, 0u);
  EXPECT_EQ(keeper.stops, 0u);
  EXPECT_EQ(keeper.last_round, now);
  EXPECT_EQ(keeper.retry_not_before, std::nullopt);
  EXPECT_EQ(keeper.heard_ids.size(), 3u) << "the heard ids stay";

  notes_round_end(keeper, 24, now);  // more than wait: all of them, without fault
  EXPECT_TRUE(keeper.pending.empty());
}

TEST(SummaryParts, FourSentencesQueueAPartForShorteningAndTheSummaryJoinsEveryPart) {
  NotesKeeper keeper = notes_keeper_new(kTranslatorNotes);
  EXPECT_EQ(summary_join(keeper), std::nullopt);

  keeper.open_part = SummaryPart{.text = "C.", .first_line = 30, .last_line = 40};
  EXPECT_EQ(summary_join(keeper), (NotesSummary{.text = "C.", .first_line = 30, .last_line = 40}));

  summary_part_close(keeper, {.text = "One. Two. Three.", .first_line = 1, .last_line = 9});
  EXPECT_TRUE(keeper.shortening.empty());
  summary_part_close(keeper, {.text = "One. Two. Three. Four.", .first_line = 10, .last_line = 29});
  // The queue holds positions of closed parts: 1 is the second one closed.
  EXPECT_EQ(keeper.shortening, (std::deque<std::size_t>{1}));
  EXPECT_EQ(summary_join(keeper),
            (NotesSummary{.text = "One. Two. Three. One. Two. Three. Four. C.", .first_line = 1, .last_line = 40}));
}

TEST(ItemTopic, TheLastTopicBeginningAtOrBeforeTheFirstCitedLine) {
  const std::vector<NotesTopic> topics = {{.title = "A", .line = 5}, {.title = "B", .line = 10}};
  EXPECT_EQ(item_topic(topics, {}), std::nullopt);
  EXPECT_EQ(item_topic(topics, {4}), std::nullopt);
  // The smallest id decides, not the first in the list: 5 gives topic 0, where 12 would give 1.
  EXPECT_EQ(item_topic(topics, {12, 5}), 0u);
  EXPECT_EQ(item_topic(topics, {10}), 1u);
}

}  // namespace
}  // namespace tavro::engine
