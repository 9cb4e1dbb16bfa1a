// The watchdog of a model load, on the manual clock.
#include "meeting/rehearsal/watchdog.h"

#include <thread>

#include <gtest/gtest.h>

namespace tavro::app::meeting {
namespace {

class WatchdogTest : public ::testing::Test {
 protected:
  // run: the watchdog on a thread of its own, with the deadline `after` from now.
  std::thread run(base::Duration after) {
    const base::SteadyTime deadline = clock.now() + after;
    return std::thread([this, deadline] { rehearsal_watchdog(watch, stop, stopped, deadline, give_up, clock); });
  }

  base::ManualClock clock;
  LoadWatch watch;
  std::atomic<bool> stop{false};
  std::atomic<bool> stopped{false};
  base::StopFlag give_up{false};
};

TEST_F(WatchdogTest, WhatHoldsBeforeItStartsDecidesAtOnce) {
  struct Case {
    const char* name;
    bool finished, stop, stopped;
    base::Duration deadline;
    bool gives_up;
  };
  const Case cases[] = {
      {"finished", true, true, true, std::chrono::seconds(0), false},
      {"a deadline already past", false, false, false, std::chrono::seconds(0), true},
      {"a stop requested", false, true, false, std::chrono::seconds(60), true},
      {"stopped from outside", false, false, true, std::chrono::seconds(60), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    watch.finished = c.finished;
    stop = c.stop;
    stopped = c.stopped;
    give_up = false;
    run(c.deadline).join();  // no time moves: it never sleeps
    EXPECT_EQ(give_up.load(), c.gives_up);
  }
}

TEST_F(WatchdogTest, ALoadThatFinishesWhileItWaitsEndsItWithoutGivingUp) {
  std::thread dog = run(std::chrono::seconds(60));
  clock.await_waiters(1);
  watch.finish();
  dog.join();
  EXPECT_FALSE(give_up.load());
}

TEST_F(WatchdogTest, AStopOrTheDeadlineIsSeenAtTheNextLook) {
  std::thread dog = run(std::chrono::seconds(60));
  clock.await_waiters(1);
  clock.advance(std::chrono::milliseconds(10));
  clock.await_waiters(1);
  EXPECT_FALSE(give_up.load());
  stop = true;
  clock.advance(std::chrono::milliseconds(10));
  dog.join();
  EXPECT_TRUE(give_up.load());

  stop = false;
  give_up = false;
  dog = run(std::chrono::milliseconds(25));
  while (clock.step(std::chrono::milliseconds(10), [&] { return give_up.load(); })) {
  }
  dog.join();
  EXPECT_TRUE(give_up.load());
  EXPECT_EQ(clock.waiters(), 0u);
}

}  // namespace
}  // namespace tavro::app::meeting
