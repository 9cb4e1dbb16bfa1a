#include "core/caption_window/menu_room.h"

#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/caption_window/app_bar.h"
#include "core/testing/window_fixture.h"

namespace tavro::app::core {
namespace {

using ::testing::Contains;
using ::testing::Not;

const std::string kBelow = "document.documentElement.classList.add('menu-out', 'menu-below', 'solid')";
const std::string kAbove = "document.documentElement.classList.add('menu-out', 'menu-above', 'solid')";

class MenuRoom : public testing::WindowFixture {
 protected:
  App& make(const std::string& position = "floating", bool mini = false, double scale = 1.0) {
    settings::Settings s = settings::settings_default();
    s.caption_position = position;
    s.caption_mini = mini;
    s.top_height = 176;
    App& app = t.make_with(s);
    t.windows.set_screens(
        {{Screen{.name = "DP-1", .width = 1920, .height = 1080, .work = {0, 0, 1920, 1040}, .scale = scale}},
         std::optional<std::string>("DP-1")});
    open("captions", 1);
    return app;
  }
  WindowRect where() { return t.windows.state("captions")->geometry; }
};

TEST_F(MenuRoom, AFloatingWindowGrowsOnTheSideWithRoom) {
  struct Row {
    const char* what;
    WindowRect window;
    double height;
    std::string side;
    WindowRect grown;
  };
  const Row rows[] = {
      {"100 below the top, 900 above the bottom: below", {300, 100, 620, 40}, 300, "below", {300, 100, 620, 340}},
      {"50 above the bottom, 600 above it: above", {300, 600, 620, 390}, 300, "above", {300, 300, 620, 690}},
      {"too little room on both sides, more above", {300, 500, 620, 500}, 300, "above", {300, 200, 620, 800}},
      {"2000 is taken as 960", {0, 0, 620, 40}, 2000, "below", {0, 0, 620, 1000}},
      {"a height that is not finite is none",
       {0, 0, 620, 40},
       std::numeric_limits<double>::quiet_NaN(),
       "",
       {0, 0, 620, 40}},
      {"a negative height is none", {0, 0, 620, 40}, -5, "", {0, 0, 620, 40}},
  };
  App& app = make();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    t.windows.set_geometry("captions", row.window);
    EXPECT_EQ(menu_room_apply(app, true, row.height, false), row.side);
    EXPECT_EQ(where(), row.grown);
    EXPECT_EQ(menu_room_grown(app), !row.side.empty());
    EXPECT_EQ(menu_room_apply(app, false, 0, false), "");
    EXPECT_EQ(where(), row.window);
    EXPECT_FALSE(menu_room_grown(app));
  }
}

TEST_F(MenuRoom, ThePageIsToldTheSideAndTheScaleApplies) {
  App& app = make("floating", false, 2.0);
  t.windows.set_geometry("captions", {100, 100, 1240, 80});
  EXPECT_EQ(menu_room_apply(app, true, 150, false), "below");
  EXPECT_EQ(where(), (WindowRect{100, 100, 1240, 380}));
  EXPECT_THAT(t.windows.scripts_run("captions"), Contains(kBelow));
  EXPECT_THAT(t.windows.scripts_run("captions"), Not(Contains(kAbove)));
}

TEST_F(MenuRoom, ASecondOpenWhileGrownChangesNothingAndTheCloseRestoresTheFirst) {
  App& app = make();
  t.windows.set_geometry("captions", {300, 100, 620, 40});
  EXPECT_EQ(menu_room_apply(app, true, 300, false), "below");
  t.windows.clear_requests();
  EXPECT_EQ(menu_room_apply(app, true, 500, false), "");
  EXPECT_TRUE(t.windows.requests().empty());
  EXPECT_EQ(where(), (WindowRect{300, 100, 620, 340}));
  EXPECT_EQ(menu_room_apply(app, false, 0, false), "");
  EXPECT_EQ(where(), (WindowRect{300, 100, 620, 40}));
}

TEST_F(MenuRoom, ACloseWithoutAGrowDoesNothing) {
  App& app = make();
  t.windows.set_geometry("captions", {300, 100, 620, 40});
  t.windows.clear_requests();
  EXPECT_EQ(menu_room_apply(app, false, 0, false), "");
  EXPECT_TRUE(t.windows.requests().empty());
}

TEST_F(MenuRoom, StripsGrowAwayFromTheirEdgeAndAreLaidOutAgain) {
  App& bottom = make("bottom");
  t.windows.set_geometry("captions", {0, 864, 1920, 176});
  EXPECT_EQ(menu_room_apply(bottom, true, 300, false), "above");
  EXPECT_EQ(where(), (WindowRect{0, 564, 1920, 476}));
  EXPECT_EQ(menu_room_apply(bottom, false, 0, false), "");
  // Laid out again as the strip: along the monitor's bottom, which it reserves.
  EXPECT_EQ(where(), (WindowRect{0, 904, 1920, 176}));
  EXPECT_EQ(app_bar_rect(), (WmRect{0, 904, 1920, 176}));
}

TEST_F(MenuRoom, TopStripGrowsBelow) {
  App& top = make("top");
  t.windows.set_geometry("captions", {0, 0, 1920, 176});
  EXPECT_EQ(menu_room_apply(top, true, 300, false), "below");
  EXPECT_EQ(where(), (WindowRect{0, 0, 1920, 476}));
  EXPECT_EQ(menu_room_apply(top, false, 0, false), "");
  EXPECT_EQ(where(), (WindowRect{0, 0, 1920, 176}));
}

TEST_F(MenuRoom, MiniCaptionsGrowOnlyForAQuestionAndNothingWhileWatching) {
  App& app = make("floating", true);
  t.windows.set_geometry("captions", {1436, 924, 460, 92});
  EXPECT_EQ(menu_room_apply(app, true, 300, false), "");
  EXPECT_EQ(menu_room_apply(app, true, 300, true), "above");
  EXPECT_EQ(menu_room_apply(app, false, 0, false), "");

  settings::Settings watching = app.state().settings_in_force();
  watching.profile = "viewing";
  app.state().settings.replace(watching);
  EXPECT_EQ(menu_room_apply(app, true, 300, true), "");
}

TEST_F(MenuRoom, NoCaptionWindowNoRoom) {
  settings::Settings s = settings::settings_default();
  App& app = t.make_with(s);
  EXPECT_EQ(menu_room_apply(app, true, 300, false), "");
  EXPECT_FALSE(menu_room_grown(app));
}

}  // namespace
}  // namespace tavro::app::core
