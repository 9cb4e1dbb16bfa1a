#include "engine/threads/engine_thread.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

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

// A thread let run is kept by the engine's owner, not the caller: it runs on after the caller let go, and the
// owner joins it once it ended; a refused one hands its own body back unrun, as start() does.
TEST(EngineThreads, AThreadLetRunIsKeptByTheOwnerAndARefusedOneComesBackUnrun) {
  testing::FakeThreadStarter threads;
  threads.refuse("tavro-warm");
  auto [go_tx, go_rx] = base::unbounded_channel<int>();
  auto [seen_tx, seen_rx] = base::unbounded_channel<std::string>();
  const std::size_t before = loose_threads_running();
  ASSERT_TRUE(start_thread_let_run(threads, kRefineThread, [go_rx = go_rx, seen_tx = seen_tx]() mutable {
    (void)go_rx.recv();
    (void)seen_tx.send(base::current_thread_name());
  }));
  EXPECT_EQ(loose_threads_running(), before + 1);
  go_tx.reset();
  EXPECT_EQ(seen_rx.recv(), std::string(kRefineThread));
  while (loose_threads_running() != before) std::this_thread::yield();

  int ran = 0;
  auto refused = start_thread_let_run(threads, kWarmThread, [&ran] { ++ran; });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().error, (Error{ErrorKind::Unavailable, "failed to start a thread"}));
  EXPECT_EQ(ran, 0);
  refused.error().body();
  EXPECT_EQ(ran, 1);  // the caller's own body, not a wrapper of the owner's
  EXPECT_THAT(threads.started(), ::testing::ElementsAre("tavro-refine", "tavro-warm"));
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
