/*
 * Checks the lag test at its exact limits and through the state it leaves in the pacing record.
 * Every age is built by subtracting from one fixed instant, so no test waits or reads a real
 * clock. A fresh record has drafting off, so the tests that expect the answer true switch it on
 * first. Where one record is asked several times, the order of the calls matters, because an
 * earlier finding changes later answers.
 */
#include "engine/services/pace_state.h"

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Only differences from this instant matter: the hour-old line starts 2600 s before the clock's
// zero and still has the right age.
const base::SteadyTime kNow = base::SteadyTime{} + seconds(1000);

struct LagCase {
  const char* name;
  std::uint64_t waiting;
  std::optional<base::Duration> line_age;
  std::optional<base::Duration> translation_age;
  bool behind;
  bool renewed;
};

TEST(PaceLagCheck, TheLimitsDecideBehindAndRenewal) {
  // Lines are tested at and just under their limits, translations at and just over, because the
  // first comparison includes the limit and the second does not. Two lines stay short of the three
  // needed however old they are, so they only renew.
  const LagCase cases[] = {
      {"three lines, the oldest 5 s", 3, seconds(5), std::nullopt, true, true},
      {"three lines, the oldest 4.999 s", 3, milliseconds(4999), std::nullopt, false, true},
      {"two lines, the oldest an hour", 2, seconds(3600), std::nullopt, false, true},
      {"two lines, the oldest 2.999 s", 2, milliseconds(2999), std::nullopt, false, false},
      {"a translation of exactly 10 s", 0, std::nullopt, seconds(10), false, true},
      {"a translation of 10 s and 1 ns", 0, std::nullopt, seconds(10) + std::chrono::nanoseconds(1), true, true},
      {"a translation of 10.001 s", 0, std::nullopt, milliseconds(10001), true, true},
      {"a translation of exactly 8 s", 0, std::nullopt, seconds(8), false, false},
      {"a translation of 8 s and 1 ns", 0, std::nullopt, seconds(8) + std::chrono::nanoseconds(1), false, true},
      {"two old lines behind a long translation", 2, seconds(3600), milliseconds(10001), true, true},
  };
  for (const LagCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new record for each case, since the flags a finding sets would carry into the next one.
    PaceState pace;
    pace.drafting = true;
    auto line = c.line_age ? std::optional(WaitingItem{1, kNow - *c.line_age}) : std::nullopt;
    auto translating = c.translation_age ? std::optional(WaitingItem{1, kNow - *c.translation_age}) : std::nullopt;
    auto answer = pace_lag_check(pace, kNow, c.waiting, line, translating);
    EXPECT_EQ(answer, c.behind ? std::optional(true) : std::nullopt);
    EXPECT_EQ(pace.drafts_off_at.has_value(), c.renewed);
    EXPECT_EQ(pace.behind, c.behind);
    EXPECT_EQ(pace.drafting, !c.behind);
    EXPECT_EQ(pace.live_extras, !c.behind);
  }
}

TEST(PaceLagCheck, AgesCountFromTheReadyInstantWhenThatIsLater) {
  PaceState pace;
  pace.ready_at = kNow - seconds(1);
  // The ready instant cuts 60 s down to 1 s, which is under the 3 s renewal limit, so five waiting
  // lines change nothing.
  EXPECT_EQ(pace_lag_check(pace, kNow, 5, WaitingItem{1, kNow - seconds(60)}, std::nullopt), std::nullopt);
  pace.ready_at = kNow + seconds(1);  // after now: age 0
  EXPECT_EQ(pace_lag_check(pace, kNow, 5, WaitingItem{1, kNow - seconds(60)}, std::nullopt), std::nullopt);
  EXPECT_FALSE(pace.drafts_off_at.has_value());
}

TEST(PaceLagCheck, TheNoSkipMarkCoversLinesUpToIt) {
  PaceState pace;
  pace.drafting = true;
  pace.no_skip = 7;
  EXPECT_EQ(pace_lag_check(pace, kNow, 5, WaitingItem{7, kNow - seconds(60)}, std::nullopt), std::nullopt);
  EXPECT_FALSE(pace.behind);
  // A line in translation under the mark stops every finding and renewal, even with other lines behind.
  EXPECT_EQ(pace_lag_check(pace, kNow, 5, WaitingItem{8, kNow - seconds(60)}, WaitingItem{7, kNow - seconds(60)}),
            std::nullopt);
  EXPECT_FALSE(pace.drafts_off_at.has_value());
  EXPECT_EQ(pace_lag_check(pace, kNow, 5, WaitingItem{8, kNow - seconds(60)}, std::nullopt), true);
}

TEST(PaceLagCheck, ATranslationCountsFromTheReadyInstantWhenThatIsLater) {
  PaceState pace;
  pace.ready_at = kNow - seconds(9);
  EXPECT_EQ(pace_lag_check(pace, kNow, 0, std::nullopt, WaitingItem{1, kNow - seconds(60)}), std::nullopt);
  EXPECT_TRUE(pace.drafts_off_at.has_value());  // 9 s is past the renewal limit
  // Now 11 s is past the 10 s limit. The answer is false, not true, because this record never had
  // drafting on.
  pace.ready_at = kNow - seconds(11);
  EXPECT_EQ(pace_lag_check(pace, kNow, 0, std::nullopt, WaitingItem{1, kNow - seconds(60)}), false);
}

TEST(PaceLagCheck, WithDraftingOffOnlyTheFirstFindingIsReported) {
  PaceState pace;
  pace.drafting = false;
  const WaitingItem old{1, kNow - seconds(60)};
  EXPECT_EQ(pace_lag_check(pace, kNow, 5, old, std::nullopt), false);
  EXPECT_TRUE(pace.behind_notice_sent);
  EXPECT_EQ(pace.drafts_off_count, 0u);
  EXPECT_EQ(pace_lag_check(pace, kNow, 5, old, std::nullopt), std::nullopt);

  // A finding that switches drafting off also marks behind as seen, so the next one gives nullopt
  // instead of the false that a first finding without drafting would give.
  PaceState drafting;
  drafting.drafting = true;
  EXPECT_EQ(pace_lag_check(drafting, kNow, 5, old, std::nullopt), true);
  EXPECT_EQ(drafting.drafts_off_count, 1u);
  EXPECT_EQ(pace_lag_check(drafting, kNow, 5, old, std::nullopt), std::nullopt);  // drafting already off
}

}  // namespace
}  // namespace tavro::engine
