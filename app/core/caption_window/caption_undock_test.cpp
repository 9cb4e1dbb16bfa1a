#include "core/caption_window/caption_undock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/caption_window/app_bar.h"
#include "core/caption_window/caption_dock.h"
#include "core/testing/window_fixture.h"

namespace tavro::app::core {
namespace {

using ::testing::Contains;
using ::testing::Not;

TEST(UndockRect, ThePointerKeepsItsPlaceOnTheWindow) {
  struct Row {
    const char* what;
    PointF at;
    double across, down, scale;
    std::uint32_t width, height;
    WindowRect place;
  };
  // The area: 0..3840 × 0..2080.
  const Row rows[] = {
      {"across 0.5, down 30 at scale 2", {1000, 100}, 0.5, 30, 2.0, 1240, 1040, {380, 40, 1240, 1040}},
      {"across 1.7 is 1", {2000, 100}, 1.7, 0, 1.0, 620, 520, {1380, 100, 620, 520}},
      {"across below 0 is 0", {2000, 100}, -3, 0, 1.0, 620, 520, {2000, 100, 620, 520}},
      {"a negative down puts the top at the pointer", {2000, 700}, 0, -40, 1.0, 620, 520, {2000, 700, 620, 520}},
      {"down past the height stops one short of the bottom",
       {2000, 900},
       0,
       5000,
       1.0,
       620,
       520,
       {2000, 381, 620, 520}},
      {"wider than the area: the area's width from its left", {1000, 100}, 0.5, 0, 1.0, 5000, 520, {0, 100, 3840, 520}},
      {"kept inside on the right and the bottom", {3830, 2070}, 0, 0, 1.0, 620, 520, {3220, 1560, 620, 520}},
      {"kept inside on the top", {100, -50}, 0, 0, 1.0, 620, 520, {100, 0, 620, 520}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(undock_rect(row.at, row.across, row.down, row.scale, row.width, row.height, 0, 0, 3840, 2080), row.place);
  }
}

class CaptionUndock : public testing::WindowFixture {
 protected:
  App& make(const std::string& position, double scale = 1.0) {
    settings::Settings s = settings::settings_default();
    s.caption_position = position;
    s.top_height = 176;
    App& app = t.make_with(s);
    const auto side = static_cast<std::uint32_t>(1920 * scale);
    const auto tall = static_cast<std::uint32_t>(1080 * scale);
    t.windows.set_screens({{Screen{.name = "DP-1",
                                   .width = side,
                                   .height = tall,
                                   .work = {0, 0, static_cast<std::int32_t>(side), static_cast<std::int32_t>(tall)},
                                   .scale = scale}},
                           std::optional<std::string>("DP-1")});
    open("captions", 1);
    return app;
  }
  WindowRect where() { return t.windows.state("captions")->geometry; }
  std::string position() { return t.app->state().settings_in_force().caption_position; }
};

TEST_F(CaptionUndock, TheStripFloatsUnderThePointerAndTheSystemMovesIt) {
  App& app = make("top", 2.0);
  caption_dock(app, app.state().settings_in_force(), true);
  ASSERT_TRUE(app_bar_rect());
  t.windows.set_pointer(Pointer{.x = 1000, .y = 100, .primary_down = true});
  t.windows.clear_requests();
  EXPECT_EQ(caption_undock(app, 0.5, 30), nullptr);
  // 620 × 520 at scale 2; the pointer at its middle, 60 below its top; the strip's space is usable again.
  EXPECT_EQ(where(), (WindowRect{380, 40, 1240, 1040}));
  EXPECT_EQ(app_bar_rect(), std::nullopt);
  EXPECT_THAT(t.windows.requests(), Contains("system-move captions"));
  EXPECT_EQ(position(), "floating");
  // The floating placement the new setting brings took the mark and left the window under the pointer.
  EXPECT_FALSE(undock_mark_take(app));
  EXPECT_EQ(t.window_manager.window(1)->edge, platform::ReservedEdge{});
}

TEST_F(CaptionUndock, TheStripsFormerSpaceCountsAsUsable) {
  App& app = make("top");
  caption_dock(app, app.state().settings_in_force(), true);
  const auto bar = app_bar_rect();
  ASSERT_TRUE(bar);
  // The work area the fake lists leaves the strip out, as the desktop would while it is reserved.
  t.windows.set_screens({{Screen{.name = "DP-1", .width = 1920, .height = 1080, .work = {0, 176, 1920, 904}}},
                         std::optional<std::string>("DP-1")});
  t.windows.set_pointer(Pointer{.x = 500, .y = 10, .primary_down = true});
  EXPECT_EQ(caption_undock(app, 0, 5), nullptr);
  EXPECT_EQ(where(), (WindowRect{500, 5, 620, 520}));
}

TEST_F(CaptionUndock, ASavedGeometryComesBackAndIsKeptWithinTheWorkArea) {
  settings::Settings s = settings::settings_default();
  s.caption_position = "bottom";
  s.caption_window = settings::Geometry{10, 10, 900, 300};
  App& app = t.make_with(s);
  t.windows.set_screens({{Screen{.name = "DP-1", .width = 1920, .height = 1080, .work = {0, 0, 1920, 1040}}},
                         std::optional<std::string>("DP-1")});
  open("captions", 1);
  t.windows.set_pointer(Pointer{.x = 1900, .y = 1000, .primary_down = true});
  EXPECT_EQ(caption_undock(app, 0.5, 20), nullptr);
  EXPECT_EQ(where(), (WindowRect{1020, 740, 900, 300}));
}

TEST_F(CaptionUndock, WithoutAPointerTheWindowStaysButTheMoveAndTheSettingFollow) {
  App& app = make("bottom");
  t.windows.set_geometry("captions", {0, 904, 1920, 176});
  t.windows.set_pointer(std::nullopt);
  EXPECT_EQ(caption_undock(app, 0.5, 20), nullptr);
  EXPECT_EQ(where(), (WindowRect{0, 904, 1920, 176}));
  EXPECT_THAT(t.windows.requests(), Contains("system-move captions"));
  EXPECT_EQ(position(), "floating");
}

TEST_F(CaptionUndock, AFailedMoveIsTheAnswer) {
  App& app = make("bottom");
  t.windows.set_pointer(Pointer{.x = 500, .y = 1000, .primary_down = true});
  t.windows.refuse_system_move("the window manager does not move the window");
  EXPECT_EQ(caption_undock(app, 0.5, 20), "the window manager does not move the window");
  EXPECT_EQ(position(), "floating");
}

TEST_F(CaptionUndock, NothingToUndockAnswersNull) {
  App& app = make("floating");
  t.windows.set_geometry("captions", {100, 100, 620, 520});
  t.windows.set_pointer(Pointer{.x = 500, .y = 500, .primary_down = true});
  t.windows.clear_requests();
  EXPECT_EQ(caption_undock(app, 0.5, 20), nullptr);
  EXPECT_THAT(t.windows.requests(), Not(Contains("system-move captions")));
  EXPECT_EQ(where(), (WindowRect{100, 100, 620, 520}));
  EXPECT_FALSE(undock_mark_take(app));
}

}  // namespace
}  // namespace tavro::app::core
