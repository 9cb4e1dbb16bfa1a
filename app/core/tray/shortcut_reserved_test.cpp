#include "core/tray/shortcut_reserved.h"

#include <gtest/gtest.h>

namespace tavro::app::core {
namespace {

bool reserved(std::string_view text) {
  auto accelerator = platform::accelerator_parse(text);
  EXPECT_TRUE(accelerator) << text;
  return accelerator && shortcut_reserved(*accelerator);
}

TEST(ShortcutReserved, EditingAndDesktopCombinationsAreRefused) {
  EXPECT_TRUE(reserved("Ctrl+C"));
  EXPECT_TRUE(reserved("Control+Shift+Z"));
  EXPECT_TRUE(reserved("Alt+Space"));
  EXPECT_TRUE(reserved("Alt+F4"));
  EXPECT_FALSE(reserved("Alt+F5"));
  EXPECT_FALSE(reserved("Control+Shift+S"));
  EXPECT_FALSE(reserved("Control+Alt+C"));
  EXPECT_FALSE(reserved("Shift+C"));
  EXPECT_FALSE(reserved("CommandOrControl+Shift+9"));
}

TEST(ShortcutReserved, CombinationsTheParserCannotReadMatchNothing) {
  // The user's shortcuts cannot name Tab, Escape or Delete keys, so those reserved combinations never match a
  // parsed one.
  for (std::string_view text : kReservedShortcuts) {
    if (auto accelerator = platform::accelerator_parse(text)) {
      EXPECT_TRUE(shortcut_reserved(*accelerator)) << text;
    } else {
      EXPECT_TRUE(text.contains("Tab") || text.contains("Escape") || text.contains("Delete")) << text;
    }
  }
  EXPECT_EQ(kReservedShortcuts.size(), 26u);
}

}  // namespace
}  // namespace tavro::app::core
