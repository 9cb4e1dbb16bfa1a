// The watchdog of a model load, on the manual clock.
#include "meeting/rehearsal/watchdog.h"

#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "translate/requests/shared_engine.h"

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

// The watchdog over a real shared_engine_get whose model start only ends when told to give up, as a server that
// never answers would: the wait holds until the deadline's look, and then gives up.
TEST_F(WatchdogTest, ASlowModelStartIsGivenUpWhenTheDeadlinePasses) {
  std::atomic<bool> starting{false};
  translate::TranslationModelList models(
      [&starting](const translate::EngineConfig&, const base::StopFlag& stop)
          -> std::expected<std::shared_ptr<translate::ServerHandle>, translate::TranslationError> {
        starting = true;
        while (!stop.load()) std::this_thread::yield();
        return std::unexpected(translate::TranslationError::stopped());
      },
      clock);
  const base::SteadyTime began = clock.now();
  std::thread dog = run(std::chrono::milliseconds(100));
  std::optional<std::expected<translate::EngineHandle, translate::TranslationError>> got;
  std::atomic<bool> returned{false};
  std::thread load([&] {
    got = translate::shared_engine_get(translate::EngineConfig{}, translate::UserKind::Application, give_up, models);
    watch.finish();
    returned = true;
  });
  clock.await_waiters(1);
  while (!starting) std::this_thread::yield();
  for (int look = 1; look < 10; ++look) {
    clock.advance(kWatchdogLook);
    clock.await_waiters(1);  // the watchdog looked and waits again
    EXPECT_FALSE(give_up.load()) << look;
    EXPECT_FALSE(returned.load()) << look;
  }
  clock.advance(kWatchdogLook);  // the deadline
  load.join();
  dog.join();
  EXPECT_TRUE(give_up.load());
  ASSERT_TRUE(got.has_value());
  ASSERT_FALSE(got->has_value());
  EXPECT_TRUE(got->error().is_stopped());
  EXPECT_EQ(clock.now() - began, std::chrono::milliseconds(100));
}

}  // namespace
}  // namespace tavro::app::meeting
