#include "meeting/saved_notes/retention_thread.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "base/stop_flag.h"

namespace tavro::app::meeting {
namespace {

constexpr std::uint64_t kRetentionHour = 3'600'000;
constexpr std::uint64_t kRetentionNoon = 1'767'268'800'000;  // 2026-01-01 12:00 UTC

TEST(NotesRetention, ADayAfterTheLastRunAndAClockSetBackStartsTheDayAgain) {
  std::uint64_t last = 0;
  EXPECT_TRUE(notes_retention_due(last, kRetentionNoon));  // the first check runs at once
  EXPECT_EQ(last, kRetentionNoon);
  EXPECT_FALSE(notes_retention_due(last, kRetentionNoon + 23 * kRetentionHour + 45 * 60'000));
  EXPECT_TRUE(notes_retention_due(last, kRetentionNoon + 24 * kRetentionHour));
  EXPECT_EQ(last, kRetentionNoon + 24 * kRetentionHour);

  // Set back by a month: the next pass is a day after the new time, not a month and a day.
  const std::uint64_t back = kRetentionNoon - 30 * 24 * kRetentionHour;
  EXPECT_FALSE(notes_retention_due(last, back));
  EXPECT_EQ(last, back);
  EXPECT_FALSE(notes_retention_due(last, back + 23 * kRetentionHour));
  EXPECT_TRUE(notes_retention_due(last, back + 24 * kRetentionHour));
}

TEST(NotesRetention, TheThreadRunsAtOnceThenAtTheFirstCheckADayLater) {
  base::ManualClock clock;
  clock.set_wall(base::WallTime(std::chrono::milliseconds(kRetentionNoon)));
  std::atomic<int> passes{0};
  base::StopFlag stop{false};
  std::thread loop([&] {
    notes_retention_run(
        clock, [&] { ++passes; },
        [&](base::Duration d) {
          clock.sleep_for(d);
          return stop.load();
        });
  });
  clock.await_waiters(1);
  EXPECT_EQ(passes.load(), 1);
  for (int check = 1; check < 96; ++check) {  // every 15 minutes, 24 hours less one check
    clock.advance(kRetentionCheckEvery);
    clock.await_waiters(1);
  }
  EXPECT_EQ(passes.load(), 1);
  clock.advance(kRetentionCheckEvery);  // 24 hours after the first
  clock.await_waiters(1);
  EXPECT_EQ(passes.load(), 2);

  clock.set_wall(base::WallTime(std::chrono::milliseconds(kRetentionNoon)));  // set back by a day
  clock.advance(kRetentionCheckEvery);
  clock.await_waiters(1);
  EXPECT_EQ(passes.load(), 2);
  stop.store(true);
  clock.advance(kRetentionCheckEvery);
  loop.join();
  EXPECT_EQ(passes.load(), 2);
}

}  // namespace
}  // namespace tavro::app::meeting
