#include "engine/lines/list_throttle.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

// passes: which of the calls (given a list each, or an empty one where `lists` says false) passed a list on.
std::vector<int> passes(const std::vector<bool>& lists) {
  FlagWindow window;
  std::vector<int> passed;
  for (int i = 0; i < static_cast<int>(lists.size()); ++i) {
    std::vector<std::string> list;
    if (lists[static_cast<std::size_t>(i)]) list = {"word", "other"};
    const std::vector<std::string> result = flag_window_sum(window, list);
    if (!result.empty()) {
      EXPECT_EQ(result, list) << "a list passes whole";
      passed.push_back(i);
    }
    EXPECT_LE(window.size(), kFlagWindowSize);
  }
  return passed;
}

TEST(FlagWindowSum, AListPassesAtMostOnceInTenCalls) {
  struct Case {
    const char* name;
    std::vector<bool> lists;
    std::vector<int> passed;
  };
  const std::vector<bool> eleven(11, true);
  std::vector<bool> empty_first(11, true);
  for (std::size_t i = 0; i < 9; ++i) empty_first[i] = false;
  // A list, eight or nine empty calls, then lists.
  std::vector<bool> eight(11, false);
  eight[0] = eight[9] = eight[10] = true;
  std::vector<bool> nine(11, false);
  nine[0] = nine[10] = true;
  const Case cases[] = {
      {"ten lists pass the first, the eleventh again", eleven, {0, 10}},
      {"empty lists pass nothing and leave the window clear", empty_first, {9}},
      // After a pass the next nine calls pass nothing, empty or not; the tenth passes again.
      {"eight empty calls are not enough", eight, {0, 10}},
      {"nine empty calls are", nine, {0, 10}},
  };
  for (const Case& c : cases) EXPECT_EQ(passes(c.lists), c.passed) << c.name;
}

TEST(FlagWindowSum, TheWindowRemembersWhatPassed) {
  FlagWindow window;
  EXPECT_TRUE(flag_window_sum(window, {}).empty());
  EXPECT_EQ(flag_window_sum(window, {"a"}), std::vector<std::string>{"a"});
  EXPECT_TRUE(flag_window_sum(window, {"b"}).empty());
  EXPECT_EQ(window, (FlagWindow{false, true, false}));
}

}  // namespace
}  // namespace tavro::engine
