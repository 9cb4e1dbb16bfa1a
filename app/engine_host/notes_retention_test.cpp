#include "engine_host/notes_retention.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "base/stop_flag.h"

namespace tavro::app::engine_host {
namespace {

constexpr std::uint64_t kHour = 3'600'000;
constexpr std::uint64_t kNoon = 1'767'268'800'000;  // 2026-01-01 12:00 UTC

TEST(NotesRetention, ADayAfterTheLastRunAndAClockSetBackStartsTheDayAgain) {
  std::uint64_t last = 0;
  EXPECT_TRUE(notes_retention_due(last, kNoon));  // the first check runs at once
  EXPECT_EQ(last, kNoon);
  EXPECT_FALSE(notes_retention_due(last, kNoon + 23 * kHour + 45 * 60'000));
  EXPECT_TRUE(notes_retention_due(last, kNoon + 24 * kHour));
  EXPECT_EQ(last, kNoon + 24 * kHour);

  // Set back by a month: the next pass is a day after the new time, not a month and a day.
  const std::uint64_t back = kNoon - 30 * 24 * kHour;
  EXPECT_FALSE(notes_retention_due(last, back));
  EXPECT_EQ(last, back);
  EXPECT_FALSE(notes_retention_due(last, back + 23 * kHour));
  EXPECT_TRUE(notes_retention_due(last, back + 24 * kHour));
}

TEST(NotesRetention, TheThreadRunsAtOnceThenAtTheFirstCheckADayLater) {
  base::ManualClock clock;
  clock.set_wall(base::WallTime(std::chrono::milliseconds(kNoon)));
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

  clock.set_wall(base::WallTime(std::chrono::milliseconds(kNoon)));  // set back by a day
  clock.advance(kRetentionCheckEvery);
  clock.await_waiters(1);
  EXPECT_EQ(passes.load(), 2);
  stop.store(true);
  clock.advance(kRetentionCheckEvery);
  loop.join();
  EXPECT_EQ(passes.load(), 2);
}

}  // namespace
}  // namespace tavro::app::engine_host
