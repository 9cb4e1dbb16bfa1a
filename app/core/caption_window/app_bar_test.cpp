/*
 * Checks app bar registration on a test desktop with caption and notes windows, 1 and 2, and a
 * taskbar, window 7, that holds 40 rows at the bottom. The tests compare the rectangle granted
 * with the edge stored on the window itself, since the two are measured differently. Replacement
 * by a second window and the cases that grant nothing follow.
 */
#include "core/caption_window/app_bar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/testing/window_fixture.h"

namespace tavro::app::core {
namespace {

class AppBar : public testing::WindowFixture {
 protected:
  App& make() {
    App& app = t.make_with(settings::settings_default());
    open("captions", 1);
    open("notes", 2);
    t.window_manager.add(7, {.pid = 4000000, .window_class = "Taskbar"});
    EXPECT_TRUE(t.window_manager.set_reserved_edge(7, {.bottom = 40, .bottom_first_x = 0, .bottom_last_x = 1919}));
    return app;
  }
  const WmRect screen{0, 0, 1920, 1080};
};

TEST_F(AppBar, TheStripIsGrantedTheRowsTheTaskbarLeaves) {
  App& app = make();
  // The taskbar leaves rows 0 to 1039, so a strip of 176 starts at 1040 - 176 = 864.
  EXPECT_EQ(app_bar_register(app, "captions", true, 176, screen), (WmRect{0, 864, 1920, 176}));
  EXPECT_EQ(app_bar_rect(), (WmRect{0, 864, 1920, 176}));
  // The edge is measured from the desktop's bottom: 1080 - 864 = 216, the taskbar's 40 plus the
  // strip's 176.
  EXPECT_EQ(t.window_manager.window(1)->edge,
            (platform::ReservedEdge{.bottom = 216, .bottom_first_x = 0, .bottom_last_x = 1919}));

  // Again for the same window: its own reservation does not push it up.
  EXPECT_EQ(app_bar_register(app, "captions", true, 176, screen), (WmRect{0, 864, 1920, 176}));
  // No panel holds the top, so the strip starts at row 0, and the bottom reservation is replaced.
  EXPECT_EQ(app_bar_register(app, "captions", false, 84, screen), (WmRect{0, 0, 1920, 84}));
  EXPECT_EQ(t.window_manager.window(1)->edge,
            (platform::ReservedEdge{.top = 84, .top_first_x = 0, .top_last_x = 1919}));

  app_bar_remove();
  EXPECT_EQ(app_bar_rect(), std::nullopt);
  EXPECT_EQ(t.window_manager.window(1)->edge, platform::ReservedEdge{});
  app_bar_remove();  // nothing registered: nothing happens
}

TEST_F(AppBar, ASecondRegistrationRemovesTheFirst) {
  App& app = make();
  ASSERT_TRUE(app_bar_register(app, "captions", false, 84, screen));
  // Being on another screen does not help the first strip: the slot holds one window, so window 1
  // loses its edge.
  EXPECT_EQ(app_bar_register(app, "notes", false, 100, {1920, 0, 1280, 1024}), (WmRect{1920, 0, 1280, 100}));
  EXPECT_EQ(t.window_manager.window(1)->edge, platform::ReservedEdge{});
  EXPECT_EQ(t.window_manager.window(2)->edge.top, 100u);
}

TEST_F(AppBar, WithoutTheWindowsIdOrAWindowManagerNothingIsReserved) {
  App& app = make();
  t.windows.fail_queries(true);
  EXPECT_EQ(app_bar_register(app, "captions", true, 176, screen), std::nullopt);
  EXPECT_EQ(app_bar_register(app, "typing", true, 176, screen), std::nullopt);  // not open
  EXPECT_EQ(app_bar_rect(), std::nullopt);
}

TEST(AppBarWithoutWindowManager, NothingIsReserved) {
  testing::TestApp t;
  t.wm_attached = false;
  App& app = t.make();
  EXPECT_EQ(app_bar_register(app, "captions", true, 176, {0, 0, 1920, 1080}), std::nullopt);
}

}  // namespace
}  // namespace tavro::app::core
