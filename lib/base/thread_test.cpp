#include "base/thread.h"

#include <pthread.h>

#include <cerrno>
#include <chrono>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/channel.h"
#include "base/log.h"

namespace tavro::base {
namespace {

using namespace std::chrono_literals;
using ::testing::AnyOf;
using ::testing::Contains;
using ::testing::Eq;
using ::testing::Not;

std::string os_name_of_this_thread() {
  char buffer[64] = {};
  pthread_getname_np(pthread_self(), buffer, sizeof buffer);
  return buffer;
}

TEST(ThreadTest, RegistryHoldsTheFullNameWhileTheBodyRuns) {
  const std::string name = "tavro-audio-apps-capture";  // 24 bytes
  auto [release_tx, release_rx] = bounded_channel<int>(1);
  auto [seen_tx, seen_rx] = bounded_channel<std::string>(3);
  auto thread = spawn_thread({.name = name}, [release_rx = release_rx, seen_tx = seen_tx]() mutable {
    (void)seen_tx.send(current_thread_name());
    (void)seen_tx.send(os_name_of_this_thread());
    (void)release_rx.recv();
  });
  release_rx.reset();
  seen_tx.reset();
  ASSERT_TRUE(thread) << thread.error().message;
  EXPECT_THAT(live_thread_names(), Contains(name)) << "registered before spawn_thread returns";
  EXPECT_EQ(seen_rx.recv(), name);
  EXPECT_EQ(seen_rx.recv(), "tavro-audio-app");  // the first 15 bytes
  EXPECT_EQ(current_thread_name(), "") << "the test's own thread is not a named thread";

  release_tx.reset();
  thread->join();
  EXPECT_FALSE(thread->joinable());
  EXPECT_THAT(live_thread_names(), Not(Contains(name)));
}

TEST(ThreadTest, OsNameIsCutAtACharacterBoundary) {
  struct Case {
    std::string name;
    std::string os_name;
  };
  const Case cases[] = {
      {"tavro-vad", "tavro-vad"},
      {"tavro-123456789", "tavro-123456789"},  // exactly 15 bytes
      {"tavro-1234567890", "tavro-123456789"},
      {"tavro-12345678\xC3\xA9", "tavro-12345678"},           // é would straddle byte 15
      {"tavro-1234567\xE2\x82\xAC", "tavro-1234567"},         // € would straddle byte 15
      {"tavro-12345678\xF0\x9F\x8E\xA4x", "tavro-12345678"},  // 🎤 from byte 14 on
      {"tavro-123456789\xC3\xA9", "tavro-123456789"},         // é starts just after the cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(os_thread_name(c.name), c.os_name);
  }
  // And that is what the OS is given.
  auto [tx, rx] = bounded_channel<std::string>(1);
  auto thread = spawn_thread({.name = cases[4].name}, [tx = tx]() mutable { (void)tx.send(os_name_of_this_thread()); });
  ASSERT_TRUE(thread);
  EXPECT_EQ(rx.recv(), cases[4].os_name);
}

TEST(ThreadTest, GetsTheStackSizeAskedFor) {
  constexpr std::size_t kStack = 8 * 1024 * 1024;
  std::size_t stack = 0;
  auto thread = spawn_thread({.name = "tavro-big-stack", .stack_size = kStack}, [&] {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
  });
  ASSERT_TRUE(thread);
  thread->join();
  EXPECT_GE(stack, kStack);
}

TEST(ThreadTest, ExceptionAtTheRootIsReported) {
  struct Case {
    const char* name;
    std::function<void()> body;
    std::string report;
  };
  const Case cases[] = {
      {"std exception", [] { throw std::runtime_error("the model file is gone"); },
       "internal error in tavro-engine-worker: the model file is gone"},
      {"anything else", [] { throw 42; }, "internal error in tavro-engine-worker: unknown exception"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> reports;
    std::string reporter;
    {
      auto thread = spawn_thread({.name = "tavro-engine-worker",
                                  .on_error =
                                      [&](const std::string& report) {
                                        reports.push_back(report);
                                        reporter = current_thread_name();
                                      }},
                                 c.body);
      ASSERT_TRUE(thread);
    }  // joined
    EXPECT_THAT(reports, ::testing::ElementsAre(c.report));
    EXPECT_EQ(reporter, "tavro-engine-worker") << "reported on the dying thread, still registered";
    EXPECT_THAT(live_thread_names(), Not(Contains("tavro-engine-worker")));
  }
}

TEST(ThreadTest, ReportGoesToTheLogWithoutAHandler) {
  LogCapture capture;
  for (bool handler_throws : {false, true}) {
    ThreadOptions options{.name = "tavro-log-worker"};
    if (handler_throws) options.on_error = [](const std::string&) { throw std::logic_error("no"); };
    auto thread = spawn_thread(std::move(options), [] { throw std::runtime_error("boom"); });
    ASSERT_TRUE(thread);
    thread->join();
  }
  EXPECT_THAT(capture.lines(), ::testing::ElementsAre("tavro: internal error in tavro-log-worker: boom",
                                                      "tavro: internal error in tavro-log-worker: boom"));
  // The process goes on, and so do new threads.
  bool ran = false;
  auto thread = spawn_thread({.name = "tavro-after"}, [&] { ran = true; });
  ASSERT_TRUE(thread);
  thread->join();
  EXPECT_TRUE(ran);
}

TEST(ThreadTest, FailedStartIsAnError) {
  for (std::size_t stack : {std::numeric_limits<std::size_t>::max() / 2, std::size_t{0}}) {
    SCOPED_TRACE(stack);
    bool ran = false;
    auto thread = spawn_thread({.name = "tavro-never-runs", .stack_size = stack}, [&] { ran = true; });
    ASSERT_FALSE(thread);
    // The system's refusal in its own words: a stack it cannot give is an invalid argument or no memory.
    ASSERT_EQ(thread.error().kind, ErrorKind::Unavailable);
    EXPECT_THAT(thread.error().message,
                AnyOf(Eq("failed to start a thread: " + std::generic_category().message(EINVAL)),
                      Eq("failed to start a thread: " + std::generic_category().message(ENOMEM)),
                      Eq("failed to start a thread: " + std::generic_category().message(EAGAIN))));
    EXPECT_FALSE(ran);
    EXPECT_THAT(live_thread_names(), Not(Contains("tavro-never-runs")));
  }
}

TEST(ThreadTest, DestructorJoins) {
  auto [tx, rx] = bounded_channel<int>(1);
  bool finished = false;
  {
    auto thread = spawn_thread({.name = "tavro-joined"}, [&finished, rx = rx]() mutable {
      (void)rx.recv();
      finished = true;
    });
    rx.reset();
    ASSERT_TRUE(thread);
    Thread moved = std::move(*thread);
    EXPECT_FALSE(thread->joinable());
    EXPECT_TRUE(moved.joinable());
    ASSERT_TRUE(tx.send(1));
  }
  EXPECT_TRUE(finished);
}

TEST(ThreadTest, ThreadDroppingItsOwnHandleDoesNotDeadlock) {
  std::optional<Thread> self;
  auto [go_tx, go_rx] = bounded_channel<int>(1);
  auto [done_tx, done_rx] = bounded_channel<bool>(1);
  auto thread = spawn_thread({.name = "tavro-self-owned"}, [&self, go_rx = go_rx, done_tx = done_tx]() mutable {
    (void)go_rx.recv();
    self.reset();  // joins itself: must detach instead
    (void)done_tx.send(true);
  });
  ASSERT_TRUE(thread);
  self.emplace(std::move(*thread));
  ASSERT_TRUE(go_tx.send(1));
  EXPECT_EQ(done_rx.recv_for(60s), true);
}

TEST(ThreadTest, DetachedThreadRunsOn) {
  auto [tx, rx] = bounded_channel<int>(1);
  auto thread = spawn_thread({.name = "tavro-detached"}, [tx = tx]() mutable { (void)tx.send(3); });
  ASSERT_TRUE(thread);
  thread->detach();
  EXPECT_FALSE(thread->joinable());
  thread->join();  // nothing to join
  EXPECT_EQ(rx.recv(), 3);
}

}  // namespace
}  // namespace tavro::base
