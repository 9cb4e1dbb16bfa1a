#include "base/clock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

namespace tavro::base {
namespace {

using namespace std::chrono_literals;

TEST(ManualClockTest, TimeMovesOnlyWhenAdvanced) {
  ManualClock clock;
  const SteadyTime start = clock.now();
  EXPECT_EQ(clock.wall_now(), std::chrono::sys_days(std::chrono::year(2026) / 1 / 1));
  EXPECT_EQ(clock.now(), start);
  clock.advance(90s);
  EXPECT_EQ(clock.now() - start, 90s);
  EXPECT_EQ(clock.wall_now(), std::chrono::sys_days(std::chrono::year(2026) / 1 / 1) + 90s);
  clock.advance(-5s);
  EXPECT_EQ(clock.now() - start, 90s) << "time never goes back";
  const WallTime summer = std::chrono::sys_days(std::chrono::year(2026) / 7 / 1);
  clock.set_wall(summer);
  EXPECT_EQ(clock.wall_now(), summer);
  EXPECT_EQ(clock.now() - start, 90s);
}

TEST(ManualClockTest, SleeperWakesWhenItsDeadlineIsReached) {
  ManualClock clock;
  const SteadyTime deadline = clock.now() + 10ms;
  auto slept = std::async(std::launch::async, [&] { clock.sleep_until(deadline); });
  clock.await_waiters(1);
  clock.advance(9ms);
  clock.await_waiters(1);  // looked at the new time and went back to sleep
  EXPECT_EQ(slept.wait_for(0s), std::future_status::timeout);
  clock.advance(1ms);
  slept.get();
  EXPECT_EQ(clock.waiters(), 0u);

  clock.sleep_until(deadline);  // already passed: returns at once
  clock.sleep_for(0s);
}

TEST(ManualClockTest, AwaitWaitersCountsEveryBlockedThread) {
  ManualClock clock;
  const SteadyTime start = clock.now();
  auto near = std::async(std::launch::async, [&] { clock.sleep_until(start + 1s); });
  auto far = std::async(std::launch::async, [&] { clock.sleep_until(start + 2s); });
  clock.await_waiters(2);
  EXPECT_EQ(clock.waiters(), 2u);
  clock.advance(1s);
  near.get();
  clock.await_waiters(1);
  EXPECT_EQ(far.wait_for(0s), std::future_status::timeout);
  clock.advance(1s);
  far.get();
  EXPECT_EQ(clock.waiters(), 0u);
}

// A waiter on a condition variable of its own: returns when notified with pred true, or false at the deadline.
struct Flag {
  std::mutex mutex;
  std::condition_variable cv;
  bool set = false;
};

TEST(ManualClockTest, WaitUntilReturnsThePredicate) {
  ManualClock clock;
  Flag flag;
  auto notified = std::async(std::launch::async, [&] {
    std::unique_lock lock(flag.mutex);
    return clock.wait_for(lock, flag.cv, 1s, [&] { return flag.set; });
  });
  clock.await_waiters(1);
  {
    std::lock_guard lock(flag.mutex);
    flag.set = true;
  }
  flag.cv.notify_all();
  EXPECT_TRUE(notified.get());

  flag.set = false;
  auto timed_out = std::async(std::launch::async, [&] {
    std::unique_lock lock(flag.mutex);
    return clock.wait_for(lock, flag.cv, 1s, [&] { return flag.set; });
  });
  clock.await_waiters(1);
  clock.advance(999ms);
  clock.await_waiters(1);
  clock.advance(1ms);
  EXPECT_FALSE(timed_out.get());
}

// advance() landing between a waiter's look at the time and its wait must still wake it. The predicate runs
// in that gap, so it holds the gap open while the test advances.
TEST(ManualClockTest, AdvanceDuringAWaitersCheckIsNotLost) {
  for (int round = 0; round < 20; ++round) {
    ManualClock clock;
    Flag flag;
    std::atomic<bool> in_check = false;
    const SteadyTime deadline = clock.now() + 1ms;
    auto waited = std::async(std::launch::async, [&] {
      std::unique_lock lock(flag.mutex);
      bool first = true;
      return clock.wait_until(lock, flag.cv, deadline, [&] {
        if (std::exchange(first, false)) {
          in_check = true;
          // Long enough for an advance() that does not wait for this thread's mutex to be over.
          const auto until = std::chrono::steady_clock::now() + 1ms;
          while (std::chrono::steady_clock::now() < until) std::this_thread::yield();
        }
        return flag.set;
      });
    });
    while (!in_check) std::this_thread::yield();
    clock.advance(1ms);
    // A lost wake-up leaves the waiter blocked for good: bound the wait, then unstick it.
    if (waited.wait_for(10s) != std::future_status::ready) {
      ADD_FAILURE() << "the waiter missed the advance in round " << round;
      clock.advance(1ms);
    }
    EXPECT_FALSE(waited.get());
  }
}

TEST(SystemClockTest, WaitsForReal) {
  Clock& clock = system_clock();
  const SteadyTime before = clock.now();
  std::mutex mutex;
  std::condition_variable cv;
  std::unique_lock lock(mutex);
  EXPECT_FALSE(clock.wait_until(lock, cv, before - 1s, [] { return false; }));
  EXPECT_TRUE(clock.wait_for(lock, cv, 1h, [] { return true; }));
  EXPECT_FALSE(clock.wait_for(lock, cv, 1ms, [] { return false; }));
  EXPECT_GE(clock.now() - before, 1ms);
  const auto wall = std::chrono::system_clock::now() - clock.wall_now();
  EXPECT_LT(wall < 0s ? -wall : wall, 1min);
}

TEST(DeadlineAfterTest, SaturatesInsteadOfOverflowing) {
  const SteadyTime now = std::chrono::steady_clock::now();
  EXPECT_EQ(deadline_after(now, Duration::max()), SteadyTime::max());
  EXPECT_EQ(deadline_after(now, -1s), now);
  EXPECT_EQ(deadline_after(now, 1s), now + 1s);
}

TEST(SecondsF32Test, GivesTheSpanInSecondsAndNothingBelowZero) {
  struct Case {
    Duration span;
    float seconds;
  };
  const Case cases[] = {
      {750ms, 0.75F}, {0ns, 0.0F}, {1ns, 1e-9F}, {1500ms, 1.5F}, {90min, 5400.0F}, {1h + 250ms, 3600.25F}, {-1s, 0.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.span.count());
    EXPECT_EQ(seconds_f32(c.span), c.seconds);
  }
}

// The manual clock starts at 2026-01-01T00:00:00Z; a clock set before 1970 reads 0, and fractions are dropped.
TEST(WallStampTest, MillisecondsAndSecondsSince1970) {
  ManualClock clock;
  EXPECT_EQ(wall_ms(clock), 1'767'225'600'000u);
  EXPECT_EQ(wall_seconds(clock), 1'767'225'600u);
  clock.set_wall(WallTime{} + 1999ms);
  EXPECT_EQ(wall_ms(clock), 1999u);
  EXPECT_EQ(wall_seconds(clock), 1u);
  clock.set_wall(WallTime{} - 5s);
  EXPECT_EQ(wall_ms(clock), 0u);
  EXPECT_EQ(wall_seconds(clock), 0u);
}

}  // namespace
}  // namespace tavro::base
