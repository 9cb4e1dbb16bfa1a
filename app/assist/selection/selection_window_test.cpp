#include "assist/selection/selection_window.h"

#include <gtest/gtest.h>

namespace tavro::app::assist::selection {
namespace {

TEST(SelectionWindowPlace, OpensBesideThePointerWithinTheWorkArea) {
  struct Case {
    const char* what;
    double x, y;
    platform::WmRect work;
    double scale;
    std::pair<std::int32_t, std::int32_t> at;
  } cases[] = {
      {"room right and below", 500, 300, {0, 0, 1920, 1040}, 1.0, {514, 314}},
      {"100 px from the right edge: left of the pointer, ending 14 px before it",
       1820,
       300,
       {0, 0, 1920, 1040},
       1.0,
       {1820 - 14 - 460, 314}},
      {"near the bottom: above the pointer", 500, 1000, {0, 0, 1920, 1040}, 1.0, {514, 1000 - 14 - 340}},
      {"scale 1.5: 690 x 510", 3300, 1900, {0, 0, 3840, 2100}, 1.5, {3300 - 14 - 690, 1900 - 14 - 510}},
      {"a monitor left of the primary one", -1920, 0, {-1920, 0, 1920, 1080}, 1.0, {-1906, 14}},
      {"too small to fit either way: the near edge", 300, 100, {0, 0, 400, 300}, 1.0, {0, 0}},
      {"rounded to whole pixels", 10.4, 10.6, {0, 0, 1920, 1080}, 1.0, {24, 25}},
  };
  for (const Case& c : cases) EXPECT_EQ(selection_window_place(c.x, c.y, c.work, c.scale), c.at) << c.what;
}

TEST(SelectionTerminal, KnowsTerminalClassesOnly) {
  struct Case {
    std::string_view name;
    bool terminal;
  } cases[] = {
      {"  mintty \t", true},
      {"consolewindowclass", true},
      {"ConsoleWindowClassX", false},
      {"XTerm", true},
      {"gnome-terminal", true},
      {"org.wezfurlong.wezterm", true},
      {"Gnome-terminal-server", false},
      {"firefox", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_terminal_window(c.name), c.terminal) << "'" << c.name << "'";
}

}  // namespace
}  // namespace tavro::app::assist::selection
