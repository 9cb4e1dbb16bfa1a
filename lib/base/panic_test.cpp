#include "base/panic.h"

#include <cstdio>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace tavro::base {
namespace {

struct Seen {
  std::string file;
  unsigned line = 0;
  bool fatal = false;
  int calls = 0;
};
Seen seen;

void recording_hook(const PanicInfo& info) {
  seen.file = info.location.file_name();
  seen.line = info.location.line();
  seen.fatal = info.fatal;
  ++seen.calls;
}

// The hook of the death tests: one line that names the place, so that the parent sees the hook ran.
void telling_hook(const PanicInfo& info) {
  std::fprintf(stderr, "hook saw line %u fatal %d\n", static_cast<unsigned>(info.location.line()), info.fatal);
}

class PanicTest : public ::testing::Test {
 protected:
  void TearDown() override { panic_hook_exchange(nullptr); }
};

TEST_F(PanicTest, ARecoveredFailureReachesTheHookWithItsCallersPlaceAndReturns) {
  seen = {};
  EXPECT_EQ(panic_hook_exchange(&recording_hook), &panic_hook_default);
  const unsigned line = __LINE__ + 1;
  panic_note("the body threw");
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.line, line);
  EXPECT_NE(seen.file.find("panic_test.cpp"), std::string::npos);
  EXPECT_FALSE(seen.fatal);
  // The slot holds one hook: the next exchange hands this one back.
  EXPECT_EQ(panic_hook_exchange(nullptr), &recording_hook);
}

TEST_F(PanicTest, AFailedCheckRunsTheHookThenAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A place inside the death test's statement is the line its macro starts on.
  const unsigned line = __LINE__ + 1;
  EXPECT_DEATH(
      {
        panic_hook_exchange(&telling_hook);
        TAVRO_CHECK(1 + 1 == 3);
      },
      "hook saw line " + std::to_string(line) + " fatal 1");
}

TEST_F(PanicTest, TheDefaultHookNamesThePlaceAndTheMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(panic("the queue lost its head"), "panic at .*panic_test.cpp:[0-9]+:[0-9]+: the queue lost its head");
}

TEST_F(PanicTest, AnExceptionNobodyCatchesPassesTheHookOnItsWayToTerminate) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        panic_hook_exchange(&telling_hook);
        std::thread([] { throw std::runtime_error("lost"); }).join();
      },
      "hook saw line [0-9]+ fatal 1");
}

}  // namespace
}  // namespace tavro::base
