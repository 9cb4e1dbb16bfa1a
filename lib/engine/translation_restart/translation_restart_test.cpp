/*
 * Runs the restart on a second thread against a manual clock and a fake engine, so that its waits
 * pass without real time. The test thread steps the clock while the getter, on the restart's
 * thread, notes when each attempt came. Both threads reach the noted times, so a mutex guards
 * them, and the attempt counter is atomic.
 */
#include "engine/translation_restart/translation_restart.h"

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/clock_drive.h"
#include "engine/testing/fake_services.h"

namespace tavro::engine {
namespace {

class TranslationRestartTest : public ::testing::Test {
 protected:
  // A getter that fails `failures` times and then starts the fake engine.
  EngineGetter getter(int failures) {
    return [this, failures]() -> std::expected<RunningModelRef, translate::TranslationError> {
      {
        std::lock_guard lock(times_mutex_);
        times_.push_back(clock_.now() - start_);
      }
      // Attempts are numbered from 1: with one failure asked for, attempt 1 gives "down 1" and
      // attempt 2 starts the engine.
      const int attempt = ++attempts_;
      if (attempt <= failures)
        return std::unexpected(translate::TranslationError::server("down " + std::to_string(attempt)));
      return engine_.shared_engine_start(translate::EngineConfig{}, stop_);
    };
  }

  std::future<EngineLoad> restart(int failures) {
    // A future from std::async waits in its destructor for the task, so a test that holds it as a
    // local cannot end while the restart still uses the fixture.
    return std::async(std::launch::async, [this, failures] {
      return translation_engine_restart(getter(failures), engine_, slot_, "first failure", stop_, clock_);
    });
  }

  // run_to_end: steps the clock by at most 50 ms while the restart waits on it, until it ends.
  EngineLoad run_to_end(std::future<EngineLoad>& running) {
    EXPECT_TRUE(base::testing::drive_until(clock_, std::chrono::milliseconds(50), [&] {
      return running.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
    return running.get();
  }

  std::vector<base::Duration> times() {
    std::lock_guard lock(times_mutex_);
    return times_;
  }

  base::ManualClock clock_;
  testing::FakeTranslationModels engine_{std::make_shared<testing::Journal>()};
  TranslationModelHold slot_;
  SharedFlag stop_ = make_flag(false);
  std::atomic<int> attempts_ = 0;
  // Reads clock_ during initialisation and so must stay declared after it.
  const base::SteadyTime start_ = clock_.now();
  std::mutex times_mutex_;
  std::vector<base::Duration> times_;
};

TEST_F(TranslationRestartTest, ThreeFailuresGiveTheLastErrorAfterTheSchedule) {
  auto running = restart(3);
  EngineLoad outcome = run_to_end(running);
  // The third attempt comes at 10 s, the 2 s of the second plus its own wait of 8 s.
  EXPECT_EQ(times(),
            (std::vector<base::Duration>{std::chrono::seconds(0), std::chrono::seconds(2), std::chrono::seconds(10)}));
  auto* failed = std::get_if<EngineLoad::Failed>(&outcome.result);
  ASSERT_NE(failed, nullptr);
  // The "first failure" passed in has been replaced by the text of the third attempt.
  EXPECT_EQ(failed->error, "translation server: down 3");
  EXPECT_EQ(failed->kind, ErrorKind::Unavailable);
  EXPECT_FALSE(slot_.current());
}

TEST_F(TranslationRestartTest, ASuccessIsKeptInTheSlot) {
  auto running = restart(1);
  EngineLoad outcome = run_to_end(running);
  auto* loaded = std::get_if<EngineLoad::Loaded>(&outcome.result);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(slot_.current(), loaded->engine);
  EXPECT_EQ(engine_.users(), 1);
  model_hold_release(slot_, engine_);
  EXPECT_EQ(engine_.users(), 0);
}

TEST_F(TranslationRestartTest, AStopDuringAWaitEndsItWithin50Milliseconds) {
  auto running = restart(3);
  while (attempts_.load() < 1) std::this_thread::yield();
  // The restart must already be in its 2 s wait; otherwise it could see the stop before waiting,
  // and the poll would go untested.
  clock_.await_waiters(1);
  stop_->store(true);
  clock_.advance(std::chrono::milliseconds(50));
  ASSERT_EQ(running.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EngineLoad outcome = running.get();
  EXPECT_TRUE(std::holds_alternative<EngineLoad::Cancelled>(outcome.result));
  // 50 ms is far short of the 2 s wait, so a second attempt would mean that the stop was missed.
  EXPECT_EQ(attempts_.load(), 1);
}

}  // namespace
}  // namespace tavro::engine
