#include "core/caption_window/caption_dock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/caption_window/app_bar.h"
#include "core/caption_window/notes_window.h"
#include "core/testing/window_fixture.h"

namespace tavro::app::core {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

const std::string kBottomOff = "document.documentElement.classList.toggle('dock-bottom', false)";
const std::string kBottomOn = "document.documentElement.classList.toggle('dock-bottom', true)";
const std::string kTopAdd = "document.documentElement.classList.add('top')";
const std::string kTopRemove = "document.documentElement.classList.remove('top')";

Screen dock_monitor(std::string name, std::int32_t x, std::uint32_t w, std::uint32_t h, WmRect work,
                    double scale = 1.0) {
  return Screen{.name = std::move(name), .width = w, .height = h, .x = x, .y = 0, .work = work, .scale = scale};
}

class CaptionDock : public testing::WindowFixture {
 protected:
  App& make(const std::string& position, bool mini = false) {
    settings::Settings s = settings::settings_default();
    s.caption_position = position;
    s.caption_mini = mini;
    s.top_height = 176;
    App& app = t.make_with(s);
    t.windows.set_screens({{dock_monitor("DP-1", 0, 1920, 1080, {0, 0, 1920, 1040}),
                            dock_monitor("HDMI-1", 1920, 1280, 1024, {1920, 0, 1280, 1024})},
                           std::optional<std::string>("DP-1")});
    open("captions", 1);
    t.window_manager.add(7, {.pid = 4000000, .window_class = "Taskbar"});
    EXPECT_TRUE(t.window_manager.set_reserved_edge(7, {.bottom = 40, .bottom_first_x = 0, .bottom_last_x = 1919}));
    t.windows.clear_requests();
    return app;
  }

  settings::Settings settings() { return t.app->state().settings_in_force(); }
  WindowRect where() { return t.windows.state("captions")->geometry; }
  std::vector<std::string> scripts() { return t.windows.scripts_run("captions"); }
};

TEST_F(CaptionDock, ATopStripReservesItsEdgeAndTheBottomStripSitsAboveTheTaskbar) {
  App& app = make("top");
  caption_dock(app, settings(), true);
  EXPECT_EQ(where(), (WindowRect{0, 0, 1920, 176}));
  EXPECT_EQ(app_bar_rect(), (WmRect{0, 0, 1920, 176}));
  EXPECT_THAT(scripts(), ElementsAre(kBottomOff, kTopAdd));
  auto state = *t.windows.state("captions");
  EXPECT_EQ(state.min_size, (assets::LogicalSize{380, 84}));
  EXPECT_EQ(state.max_size, std::nullopt);
  EXPECT_EQ(t.windows.requests().back(), "redraw captions");
  EXPECT_EQ(dock_monitor_last_take(app), "DP-1");

  settings::Settings bottom = settings();
  bottom.caption_position = "bottom";
  caption_dock(app, bottom, true);
  EXPECT_EQ(where(), (WindowRect{0, 864, 1920, 176}));
  EXPECT_EQ(t.window_manager.window(1)->edge.bottom, 216u);
  EXPECT_THAT(scripts(), ElementsAre(kBottomOff, kTopAdd, kBottomOn, kTopAdd));

  // Without the app bar: the work area's edge, and the reservation goes.
  caption_dock(app, bottom, false);
  EXPECT_EQ(where(), (WindowRect{0, 864, 1920, 176}));
  EXPECT_EQ(app_bar_rect(), std::nullopt);
  EXPECT_EQ(t.window_manager.window(1)->edge, platform::ReservedEdge{});
}

TEST_F(CaptionDock, ThePendingMonitorIsTakenOnce) {
  App& app = make("top");
  dock_monitor_set(app, "HDMI-1");
  caption_dock(app, settings(), false);
  EXPECT_EQ(where(), (WindowRect{1920, 0, 1280, 176}));
  t.windows.set_geometry("captions", {100, 100, 800, 300});  // back on DP-1
  caption_dock(app, settings(), false);
  EXPECT_EQ(where(), (WindowRect{0, 0, 1920, 176}));
}

TEST_F(CaptionDock, MiniCaptionsGoBottomRightUnlessTheSavedPlaceFits) {
  App& app = make("top", /*mini=*/true);
  settings::Settings s = settings();
  s.mini_windows["DP-1"] = {100, 100, 500, 241};
  caption_dock(app, s, true);
  EXPECT_EQ(where(), (WindowRect{1920 - 24 - 460, 1040 - 24 - 92, 460, 92}));
  EXPECT_EQ(t.windows.state("captions")->max_size, (assets::LogicalSize{100000, 240}));
  EXPECT_THAT(scripts(), ElementsAre(kBottomOff, kTopRemove));
  EXPECT_EQ(app_bar_rect(), std::nullopt);
  EXPECT_THAT(t.emitter.sent(), Contains(testing::FakeEmitter::Sent{"captions", "notes-window", {{"open", false}}}));

  s.mini_windows["DP-1"] = {100, 100, 500, 200};
  caption_dock(app, s, true);
  EXPECT_EQ(where(), (WindowRect{100, 100, 500, 200}));
}

TEST_F(CaptionDock, FloatingPlacementRestoresTheLastDockMonitorsGeometryOnce) {
  App& app = make("top");
  settings::Settings s = settings();
  s.caption_window = settings::Geometry{50, 60, 700, 300};
  s.caption_windows["DP-1"] = settings::Geometry{200, 300, 800, 400};
  caption_dock(app, s, true);  // docked on DP-1

  s.caption_position = "floating";
  caption_dock(app, s, true);
  EXPECT_EQ(where(), (WindowRect{200, 300, 800, 400}));
  EXPECT_THAT(scripts(), ElementsAre(kBottomOff, kTopAdd, kBottomOff, kTopRemove));
  EXPECT_EQ(app_bar_rect(), std::nullopt);

  // No last dock monitor now: the entry of the monitor the window is on, and the general geometry on a monitor
  // with none.
  t.windows.set_geometry("captions", {100, 100, 620, 520});
  caption_dock(app, s, true);
  EXPECT_EQ(where(), (WindowRect{200, 300, 800, 400}));
  t.windows.set_geometry("captions", {2000, 100, 620, 520});  // on HDMI-1
  caption_dock(app, s, true);
  EXPECT_EQ(where(), (WindowRect{50, 60, 700, 300}));
}

// A floating window opened afresh (a new meeting's) comes back at the size and place saved for its monitor.
TEST_F(CaptionDock, AFloatingWindowOpenedAfreshTakesItsMonitorsSavedGeometry) {
  App& app = make("floating");
  settings::Settings s = settings();
  s.caption_windows["DP-1"] = settings::Geometry{420, 180, 760, 640};
  caption_dock(app, s, true);
  EXPECT_EQ(where(), (WindowRect{420, 180, 760, 640}));
}

TEST_F(CaptionDock, AFloatingGeometryNearTheBottomIsNotRestoredTheWindowIsCentred) {
  App& app = make("floating");
  settings::Settings s = settings();
  s.caption_window = settings::Geometry{100, 1040 - 30, 700, 300};
  caption_dock(app, s, true);
  EXPECT_EQ(where(), (WindowRect{(1920 - 620) / 2, (1040 - 520) / 2, 620, 520}));  // the declared size
}

TEST_F(CaptionDock, AStripDraggedLooseStaysWhereTheDragPutIt) {
  App& app = make("floating");
  settings::Settings s = settings();
  s.caption_window = settings::Geometry{50, 60, 700, 300};
  t.windows.set_geometry("captions", {333, 444, 700, 300});
  undock_mark_set(app);
  caption_dock(app, s, true);
  EXPECT_EQ(where(), (WindowRect{333, 444, 700, 300}));
  EXPECT_FALSE(undock_mark_take(app));
}

TEST_F(CaptionDock, WithoutAMonitorOnlyTheLimitsAndTheBottomClassAreSet) {
  App& app = make("bottom");
  t.windows.set_screens({});
  t.windows.set_geometry("captions", {5000, 5000, 700, 300});
  caption_dock(app, settings(), true);
  EXPECT_EQ(where(), (WindowRect{5000, 5000, 700, 300}));
  EXPECT_THAT(scripts(), ElementsAre(kBottomOn));
  EXPECT_EQ(t.windows.state("captions")->min_size, (assets::LogicalSize{380, 84}));
}

TEST_F(CaptionDock, TheRoomViewIsNotRedockedTheStripIsWithItsAppBar) {
  App& app = make("top");
  settings::Settings s = settings();
  s.mode = "room";
  s.room_view = true;
  caption_redock(app, s);
  EXPECT_THAT(t.windows.requests(), IsEmpty());
  s.room_view = false;
  caption_redock(app, s);
  EXPECT_EQ(app_bar_rect(), (WmRect{0, 0, 1920, 176}));
}

TEST_F(CaptionDock, PositionFixMovesTheContentToTheAskedCorner) {
  App& app = make("top");
  t.windows.set_frame("captions", 8, 30, 8, 8);
  position_fix(app, "captions", 100, 200);
  EXPECT_EQ(t.windows.requests().back(), "position 92,170 captions");
  t.windows.set_frame("captions", 0, 0, 0, 0);
  t.windows.clear_requests();
  position_fix(app, "captions", 100, 200);
  EXPECT_THAT(t.windows.requests(), IsEmpty());
}

}  // namespace
}  // namespace tavro::app::core
