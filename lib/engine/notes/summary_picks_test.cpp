/*
 * Checks the counting and both pickers on small hand-made records. The spans in PartRecords own
 * nothing, so each test keeps its vectors as locals that outlive the calls. Heard ids run from 1
 * without gaps, which makes a part's line count the difference between neighbouring first ids.
 */
#include "engine/notes/summary_picks.h"

#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

// The largest count, so that any small enough unreferenced part beats a start that carries it.
constexpr std::size_t kNoLines = std::numeric_limits<std::size_t>::max();

std::vector<std::uint64_t> heard_up_to(std::uint64_t last) {
  std::vector<std::uint64_t> heard(last);
  std::iota(heard.begin(), heard.end(), 1);
  return heard;
}

TEST(SummaryPartPickSmall, CountsHeardLinesUpToTheNextPart) {
  const std::vector<std::uint64_t> heard = heard_up_to(100);
  const std::vector<std::uint64_t> firsts{1, 40, 55};
  const PartRecords records{.first_ids = firsts, .owners = {}, .heard = heard};
  EXPECT_EQ(part_lines(records, 1), 15U);
  // The last part is open-ended: ids 55 to 100 are 46 lines, while part 1 stops before 55 and gets
  // 40 to 54.
  EXPECT_EQ(part_lines(records, 2), 46U);
  EXPECT_EQ(summary_part_pick_small(records, 1, {.part = 1, .lines = kNoLines}), (PartChoice{.part = 1, .lines = 15}));
}

TEST(SummaryPartPickSmall, SkipsReferencedAndLargePartsAndKeepsTheEarlierOfATie) {
  const std::vector<std::uint64_t> heard = heard_up_to(100);
  const std::vector<std::uint64_t> firsts{1, 10, 20, 30, 40};  // parts 1 to 3 cover 10 lines each, part 4 61
  const std::vector<std::optional<std::size_t>> owners{std::nullopt, 1};
  const PartRecords records{.first_ids = firsts, .owners = owners, .heard = heard};
  // Part 1 is skipped as owned, parts 2 and 3 tie at 10 lines, and part 4 is over the limit; the
  // empty owner entry matches no part.
  EXPECT_EQ(summary_part_pick_small(records, 1, {.part = 1, .lines = kNoLines}), (PartChoice{.part = 2, .lines = 10}));
  // The starting choice wins a tie.
  EXPECT_EQ(summary_part_pick_small(records, 1, {.part = 4, .lines = 10}), (PartChoice{.part = 4, .lines = 10}));
  // Nothing small: the starting choice stays.
  const std::vector<std::uint64_t> large{1, 30};
  // Part 1 covers 30 to 100, 71 lines: fewer than the start's 99, yet not below kSmallPartLines,
  // so it is passed over.
  EXPECT_EQ(summary_part_pick_small({.first_ids = large, .owners = {}, .heard = heard}, 1, {.part = 0, .lines = 99}),
            (PartChoice{.part = 0, .lines = 99}));
}

TEST(SummaryPartPickLeast, PrefersAnUnreferencedPartOfManyLinesToAReferencedSmallOne) {
  const std::vector<std::uint64_t> heard = heard_up_to(100);
  const std::vector<std::uint64_t> firsts{1, 5, 8};  // part 1: 3 lines, part 2: 93 lines
  const std::vector<std::optional<std::size_t>> owners{1};
  const PartRecords records{.first_ids = firsts, .owners = owners, .heard = heard};
  const LeastChoice start{.part = 1, .referenced = true, .lines = 3};
  EXPECT_EQ(summary_part_pick_least(records, 2, 3, start), 2U);
  // The start's part 9 is only a placeholder. Part 1 (referenced, 3 lines) replaces it first, then
  // part 2 (unreferenced, 93 lines) replaces part 1.
  EXPECT_EQ(summary_part_pick_least(records, 1, 3, {.part = 9, .referenced = true, .lines = kNoLines}), 2U);
}

TEST(SummaryPartPickLeast, TwoEqualPartsGiveTheEarlier) {
  const std::vector<std::uint64_t> heard = heard_up_to(30);
  const std::vector<std::uint64_t> firsts{1, 11, 21};  // parts 1 and 2: 10 lines each
  const PartRecords records{.first_ids = firsts, .owners = {}, .heard = heard};
  EXPECT_EQ(summary_part_pick_least(records, 1, 3, {.part = 1, .referenced = false, .lines = 10}), 1U);
}

}  // namespace
}  // namespace tavro::engine
