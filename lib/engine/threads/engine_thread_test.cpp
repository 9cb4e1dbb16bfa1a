#include "engine/threads/engine_thread.h"

#include <atomic>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/channel.h"
#include "engine/testing/fake_services.h"
#include "engine/threads/thread_names.h"

namespace tavro::engine {
namespace {

using ::testing::Contains;

TEST(EngineThreads, ALongNameStaysWholeInTheRegistry) {
  auto [tx, rx] = base::unbounded_channel<int>();
  auto [seen_tx, seen_rx] = base::unbounded_channel<std::string>();
  auto thread = system_thread_starter()->start(kBoostRecognitionThread, [rx = rx, seen_tx = seen_tx]() mutable {
    (void)seen_tx.send(base::current_thread_name());
    (void)rx.recv();
  });
  ASSERT_TRUE(thread);
  EXPECT_EQ(seen_rx.recv(), std::string(kBoostRecognitionThread));
  EXPECT_THAT(base::live_thread_names(), Contains("tavro-boost-recognition"));
  tx.reset();
  thread->join();
}

TEST(EngineThreads, AFatalStartCarriesTheSentenceAndTheSystemsError) {
  testing::FakeThreadStarter threads;
  threads.refuse("tavro-watch");
  bool ran = false;
  auto thread = start_thread_or_fail(threads, kWatchThread, kWatchStartFailed, [&ran] { ran = true; });
  ASSERT_FALSE(thread);
  EXPECT_EQ(thread.error(),
            (Error{ErrorKind::Unavailable, "failed to start the watcher thread: failed to start a thread"}));
  EXPECT_FALSE(ran);
}

TEST(EngineThreads, ARefusedStartWithAFallbackRunsTheWorkHere) {
  testing::FakeThreadStarter threads;
  threads.refuse("tavro-kept");
  std::string ran_on = "nowhere";
  auto thread = start_thread_or_run_here(threads, kKeptThread, [&ran_on] { ran_on = base::current_thread_name(); });
  EXPECT_FALSE(thread);
  EXPECT_EQ(ran_on, "");  // the test's own thread, which has no registered name
}

TEST(EngineThreads, ARefusedSilentStartRunsNothing) {
  testing::FakeThreadStarter threads;
  threads.refuse("tavro-warm");
  std::atomic<bool> ran = false;
  EXPECT_FALSE(start_thread_or_skip(threads, kWarmThread, [&ran] { ran = true; }));
  auto started = start_thread_or_skip(threads, kRefineThread, [&ran] { ran = true; });
  ASSERT_TRUE(started);
  started->join();
  EXPECT_TRUE(ran);
}

TEST(EngineThreads, AScopedThreadsThrowReachesTheWaiter) {
  testing::FakeThreadStarter threads;
  EXPECT_THROW(run_scoped(threads, [] { throw std::runtime_error("keeper failed"); }), std::runtime_error);
  int value = 0;
  run_scoped(threads, [&value] { value = 7; });  // borrows the caller's values
  EXPECT_EQ(value, 7);
  threads.refuse("");
  run_scoped(threads, [&value] { value = 8; });  // no thread: here
  EXPECT_EQ(value, 8);
}

}  // namespace
}  // namespace tavro::engine
