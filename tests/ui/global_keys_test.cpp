// The global keys on a real X server: presses made through XTest (xdotool) reach the handler of a grabbed
// combination only, also with Num Lock on, and a combination another client holds is refused as busy; a held
// key gives one press and one release.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/linux/x11_hotkeys.h"
#include "tests/ui/desktop_test_main.h"
#include "tests/ui/x_session.h"

namespace tavro::testing {
namespace {

using platform::accelerator_parse;
using platform::KeyAccelerator;

XSession* session = nullptr;

// Presses: what the handler was given, for a test thread to wait on: the presses, or with `releases` every
// event, a release written as the key's text with "up" after it.
class Presses {
 public:
  explicit Presses(bool releases = false) : releases_(releases) {}
  platform::KeyPressHandler handler() {
    return [this](const KeyAccelerator& key, bool released) {
      if (released && !releases_) return;
      {
        std::lock_guard lock(mutex_);
        seen_.push_back(key);
        if (released) seen_.back().key += " up";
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
  bool releases_ = false;
};

KeyAccelerator keys(std::string_view text) {
  auto parsed = accelerator_parse(text);
  EXPECT_TRUE(parsed) << text;
  return parsed ? *parsed : KeyAccelerator{};
}

void xdotool(std::vector<std::string> args) {
  auto ran = session->run("xdotool", args);
  ASSERT_TRUE(ran) << ran.error().message;
}

void press(std::string_view xdotool_keys) { xdotool({"key", std::string(xdotool_keys)}); }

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

TEST(X11GlobalKeys, TheArrowsThePunctuationAndTheNumpadAreGrabbedByTheirKeys) {
  Presses presses;
  auto made = platform::x11_global_keys(presses.handler());
  ASSERT_TRUE(made) << made.error().message;
  struct Case {
    std::string_view accelerator, xdotool;
  };
  // Not Ctrl+Alt with the arrows (openbox's desktop keys) nor with the numpad's operators (the X server's own
  // actions: the video modes, the grab breakers).
  const std::vector<Case> cases = {
      {"Control+Shift+ArrowUp", "ctrl+shift+Up"}, {"Control+Alt+PageDown", "ctrl+alt+Next"},
      {"Control+Alt+Comma", "ctrl+alt+comma"},    {"Control+Alt+BracketLeft", "ctrl+alt+bracketleft"},
      {"Control+Alt+Numpad5", "ctrl+alt+KP_5"},   {"Control+Shift+NumpadAdd", "ctrl+shift+KP_Add"}};
  for (const Case& c : cases) ASSERT_TRUE((*made)->grab(keys(c.accelerator))) << c.accelerator;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    press(cases[i].xdotool);
    const auto seen = presses.await(i + 1);
    ASSERT_EQ(seen.size(), i + 1) << cases[i].xdotool;
    EXPECT_EQ(seen[i], keys(cases[i].accelerator)) << cases[i].xdotool;
  }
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

TEST(X11GlobalKeys, AHeldGrabbedKeyGivesOnePressAndOneRelease) {
  Presses events(true);
  auto made = platform::x11_global_keys(events.handler());
  ASSERT_TRUE(made) << made.error().message;
  ASSERT_TRUE((*made)->grab(keys("Escape")));
  ASSERT_TRUE((*made)->grab(keys("CommandOrControl+Alt+KeyK")));

  // Held long enough for the server's auto-repeat (660 ms by default) to repeat it.
  xdotool({"keydown", "Escape", "sleep", "1.2", "keyup", "Escape"});
  auto seen = events.await(2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], keys("Escape"));
  EXPECT_EQ(seen[1].key, "Escape up");

  // The user lets go of the modifiers before the key: the release still comes.
  xdotool({"keydown", "ctrl+alt+k", "keyup", "ctrl", "keyup", "alt", "keyup", "k"});
  seen = events.await(4);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[2], keys("Control+Alt+K"));
  EXPECT_EQ(seen[3].key, "K up");

  (*made)->release(keys("Escape"));
  press("Escape");
  press("ctrl+alt+k");
  seen = events.await(6);
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[4], keys("Control+Alt+K"));  // the released Escape went elsewhere
}

}  // namespace
}  // namespace tavro::testing

int main(int argc, char** argv) { return tavro::testing::desktop_test_main(argc, argv, tavro::testing::session); }
