#include "core/tray/shortcut_actions.h"

#include <gtest/gtest.h>

namespace tavro::app::core {
namespace {

TEST(ShortcutActionParse, ExactNamesOnly) {
  for (std::size_t i = 0; i < kShortcutActions.size(); ++i) {
    EXPECT_EQ(shortcut_action_parse(kShortcutActions[i]), std::optional<std::uint8_t>(i)) << kShortcutActions[i];
  }
  EXPECT_EQ(shortcut_action_parse("pause"), std::optional<std::uint8_t>(9));
  for (const char* refused : {"Pause", "pause ", " pause", "paus", "", "show-hide", "listen\n"}) {
    EXPECT_EQ(shortcut_action_parse(refused), std::nullopt) << refused;
  }
}

}  // namespace
}  // namespace tavro::app::core
