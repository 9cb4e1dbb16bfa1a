// ManualClock::step and drive_until: the code sees exact deadlines however slowly its threads get back to
// the clock.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/log.h"
#include "base/testing/clock_drive.h"

namespace tavro::base {
namespace {

using namespace std::chrono_literals;
using testing::drive_until;

// keep_busy: work that keeps the thread off the clock for a while, handing its core to others meanwhile.
void keep_busy() {
  std::atomic<unsigned> sink = 0;
  for (unsigned i = 0; i < 200; ++i) {
    sink += i * i;
    std::this_thread::yield();
  }
}

// ticks: `rounds` sleeps of `period` from `start`, each followed by busy work; the times each woke at.
std::vector<Duration> ticks(ManualClock& clock, SteadyTime start, Duration period, int rounds) {
  std::vector<Duration> woke;
  for (int i = 1; i <= rounds; ++i) {
    clock.sleep_until(start + i * period);
    woke.push_back(clock.now() - start);
    keep_busy();
  }
  return woke;
}

std::vector<Duration> multiples(Duration period, int rounds) {
  std::vector<Duration> out;
  for (int i = 1; i <= rounds; ++i) out.push_back(i * period);
  return out;
}

// The fault of stepping whenever someone waits: while the busy thread works, the far one still waits, and
// time ran on under the busy one.
TEST(ClockStepTest, ABusyThreadBesideAFarWaiterWakesAtEachOfItsDeadlines) {
  ManualClock clock;
  const SteadyTime start = clock.now();
  std::atomic<bool> done = false;
  auto far = std::async(std::launch::async, [&] { clock.sleep_until(start + 1h); });
  auto busy = std::async(std::launch::async, [&] {
    auto woke = ticks(clock, start, 10ms, 20);
    done = true;
    return woke;
  });
  clock.await_waiters(2);
  ASSERT_TRUE(drive_until(clock, 10ms, [&] { return done.load(); }));
  EXPECT_EQ(busy.get(), multiples(10ms, 20));
  clock.advance(1h);
  far.get();
}

TEST(ClockStepTest, SeveralWaitersEachWakeAtTheirOwnDeadlines) {
  ManualClock clock;
  const SteadyTime start = clock.now();
  struct Case {
    Duration period;
    int rounds;
  };
  const std::vector<Case> cases = {{3ms, 9}, {7ms, 5}, {25ms, 2}, {40ms, 1}, {1s, 1}};
  std::atomic<std::size_t> finished = 0;
  std::vector<std::future<std::vector<Duration>>> runs;
  for (const Case& c : cases) {
    runs.push_back(std::async(std::launch::async, [&, c] {
      auto woke = ticks(clock, start, c.period, c.rounds);
      ++finished;
      return woke;
    }));
  }
  clock.await_waiters(cases.size());
  ASSERT_TRUE(drive_until(clock, 100ms, [&] { return finished.load() == cases.size(); }));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(runs[i].get(), multiples(cases[i].period, cases[i].rounds)) << "waiter " << i;
  }
  EXPECT_EQ(clock.now() - start, 1s) << "no step went past the last deadline";
}

// A thread woken by its predicate, not by time, holds the clock while it works on what it was given.
TEST(ClockStepTest, AThreadWokenByItsPredicateHoldsTheClockUntilItWaitsAgain) {
  ManualClock clock;
  const SteadyTime start = clock.now();
  std::mutex mutex;
  std::condition_variable cv;
  int given = 0;
  constexpr int kItems = 20;
  std::atomic<bool> done = false;
  // Time goes on being stepped beside the worker.
  auto ticker = std::async(std::launch::async, [&] {
    for (SteadyTime next = start + 10ms; !done; next += 10ms) clock.sleep_until(next);
  });
  auto worker = std::async(std::launch::async, [&] {
    std::vector<Duration> moved;
    std::unique_lock lock(mutex);
    for (int taken = 0; taken < kItems; ++taken) {
      clock.wait_for(lock, cv, 1h, [&] { return given > taken; });
      const SteadyTime got = clock.now();
      lock.unlock();
      keep_busy();
      moved.push_back(clock.now() - got);
      lock.lock();
    }
    done = true;
    return moved;
  });
  std::thread giver([&] {
    for (int i = 0; i < kItems; ++i) {
      keep_busy();
      {
        std::lock_guard lock(mutex);
        ++given;
      }
      cv.notify_all();
    }
  });
  ASSERT_TRUE(drive_until(clock, 10ms, [&] { return done.load(); }));
  giver.join();
  EXPECT_EQ(worker.get(), std::vector<Duration>(kItems, 0ms)) << "time moved while the worker worked";
  while (ticker.wait_for(1ms) != std::future_status::ready) clock.advance(10ms);
}

// A thread that ends is not waited for: the others go on being stepped at once.
TEST(ClockStepTest, AThreadThatEndsIsNotWaitedFor) {
  LogCapture capture;
  ManualClock clock;
  const SteadyTime start = clock.now();
  std::atomic<bool> done = false;
  std::thread brief([&] { clock.sleep_until(start + 10ms); });
  auto ticker = std::async(std::launch::async, [&] {
    auto woke = ticks(clock, start, 10ms, 30);
    done = true;
    return woke;
  });
  clock.await_waiters(2);
  ASSERT_TRUE(drive_until(clock, 10ms, [&] { return done.load(); }));
  brief.join();
  EXPECT_EQ(ticker.get(), multiples(10ms, 30));
  EXPECT_THAT(capture.lines(), ::testing::IsEmpty()) << "no step waited out its limit";
}

// A thread that left its wait for something the clock does not see holds the step back only for the limit.
TEST(ClockStepTest, AThreadAwayOnSomethingElseHoldsTheStepForTheLimitOnly) {
  LogCapture capture;
  ManualClock clock;
  const SteadyTime start = clock.now();
  std::promise<void> release;
  std::thread away([&, released = release.get_future()] {
    clock.sleep_until(start + 10ms);
    released.wait();
  });
  std::thread far([&] { clock.sleep_until(start + 1h); });
  clock.await_waiters(2);
  ASSERT_TRUE(clock.step(10ms, nullptr, 50ms));
  EXPECT_THAT(capture.lines(), ::testing::IsEmpty());
  ASSERT_TRUE(clock.step(10ms, nullptr, 50ms)) << "the far thread still waits";
  EXPECT_EQ(clock.now() - start, 20ms);
  EXPECT_THAT(capture.lines(),
              ::testing::ElementsAre("manual clock: 1 thread(s) that left a wait on it neither waited again nor ended "
                                     "in 50 ms; stepping on without them"));
  release.set_value();
  away.join();
  clock.advance(1h);
  far.join();
}

TEST(ClockStepTest, NoStepOnceDoneOrWhenNothingWaits) {
  ManualClock clock;
  const SteadyTime start = clock.now();
  EXPECT_FALSE(clock.step(10ms, [] { return true; }));
  EXPECT_FALSE(clock.step(10ms, nullptr, 10ms)) << "nothing waits on the clock";
  EXPECT_FALSE(drive_until(
      clock, 10ms, [] { return false; }, 10ms));
  EXPECT_EQ(clock.now(), start);
}

}  // namespace
}  // namespace tavro::base
