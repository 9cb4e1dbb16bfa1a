// The global keys on a real X server: presses made through XTest (xdotool) reach the handler of a grabbed
// combination only, also with Num Lock on, and a combination another client holds is refused as busy.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "platform/linux/x11_hotkeys.h"
#include "tests/ui/x_session.h"

namespace tavro::testing {
namespace {

using platform::accelerator_parse;
using platform::KeyAccelerator;

XSession* session = nullptr;

// Presses: what the handler was given, for a test thread to wait on.
class Presses {
 public:
  platform::KeyPressHandler handler() {
    return [this](const KeyAccelerator& pressed) {
      {
        std::lock_guard lock(mutex_);
        seen_.push_back(pressed);
      }
      changed_.notify_all();
    };
  }
  std::vector<KeyAccelerator> await(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return seen_.size() >= count; });
    return seen_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<KeyAccelerator> seen_;
};

KeyAccelerator keys(std::string_view text) {
  auto parsed = accelerator_parse(text);
  EXPECT_TRUE(parsed) << text;
  return parsed ? *parsed : KeyAccelerator{};
}

void press(std::string_view xdotool_keys) {
  auto ran = session->run("xdotool", {"key", std::string(xdotool_keys)});
  ASSERT_TRUE(ran) << ran.error().message;
}

TEST(X11GlobalKeys, OnlyAGrabbedCombinationReachesTheHandlerAlsoWithNumLockOn) {
  Presses presses;
  auto made = platform::x11_global_keys(presses.handler());
  ASSERT_TRUE(made) << made.error().message;
  auto& facility = **made;
  ASSERT_TRUE(facility.grab(keys("CommandOrControl+Shift+9")));
  ASSERT_TRUE(facility.grab(keys("CommandOrControl+Alt+KeyK")));

  press("ctrl+shift+7");  // not grabbed: another client's
  press("ctrl+shift+9");
  auto seen = presses.await(1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], keys("Control+Shift+9"));

  press("Num_Lock");
  press("ctrl+alt+k");
  press("Num_Lock");
  seen = presses.await(2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], keys("Control+Alt+K"));

  facility.release(keys("CommandOrControl+Shift+9"));
  press("ctrl+shift+9");
  press("ctrl+alt+k");
  seen = presses.await(3);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2], keys("Control+Alt+K"));  // the released one went elsewhere
}

TEST(X11GlobalKeys, ACombinationAnotherClientHoldsIsBusyUntilItLetsGo) {
  Presses first_presses;
  Presses second_presses;
  auto first = platform::x11_global_keys(first_presses.handler());
  auto second = platform::x11_global_keys(second_presses.handler());
  ASSERT_TRUE(first) << first.error().message;
  ASSERT_TRUE(second) << second.error().message;
  const KeyAccelerator listen = keys("CommandOrControl+Shift+9");
  ASSERT_TRUE((*first)->grab(listen));
  auto refused = (*second)->grab(listen);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, platform::kKeyBusy);
  EXPECT_TRUE((*second)->grab(keys("CommandOrControl+Shift+8")));  // the refusal left the connection usable

  (*first)->release(listen);
  ASSERT_TRUE((*second)->grab(listen));
  press("ctrl+shift+9");
  auto seen = second_presses.await(1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], listen);
}

}  // namespace
}  // namespace tavro::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  auto desktop = tavro::testing::desktop_for_tests();
  if (!desktop) return 1;
  tavro::testing::session = desktop.get();
  return RUN_ALL_TESTS();
}
