#include "platform/linux/pidfd_watch.h"

#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "base/child.h"

namespace tavro::platform {
namespace {

using namespace std::chrono_literals;

// ended_within: polls the watch (real time: this waits for another process) until it reads ended.
bool ended_within(ProcessEnd& end, std::chrono::milliseconds limit) {
  for (auto deadline = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < deadline;) {
    if (end.ended()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return end.ended();
}

TEST(PidfdWatch, SeesAChildEndBeforeItIsReapedAndKeepsSeeingIt) {
  auto watch = linux_process_watch();
  base::ChildOptions options;
  options.program = "sleep";
  options.args = {"30"};
  auto child = base::start_child(options);
  ASSERT_TRUE(child) << child.error().message;
  auto end = watch->watch_end(static_cast<std::uint32_t>(child->pid()));
  ASSERT_NE(end, nullptr);
  EXPECT_FALSE(end->ended());
  ASSERT_TRUE(child->kill());
  EXPECT_TRUE(ended_within(*end, 5s)) << "a process that waits to be reaped has ended";
  ASSERT_TRUE(child->wait());
  EXPECT_TRUE(end->ended());
}

TEST(PidfdWatch, APidWithoutAProcessHasEndedAndTheOwnPidIsThisProcess) {
  auto watch = linux_process_watch();
  auto none = watch->watch_end(0);
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->ended());
  EXPECT_EQ(own_pid(), static_cast<std::uint32_t>(::getpid()));
  auto self = watch->watch_end(own_pid());
  ASSERT_NE(self, nullptr);
  EXPECT_FALSE(self->ended());
}

}  // namespace
}  // namespace tavro::platform
