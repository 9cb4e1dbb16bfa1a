#include "core/window_actions/live_windows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/app.h"
#include "core/main_window.h"
#include "core/program_settings/modes.h"
#include "core/testing/test_app.h"
#include "core/window_actions/window_open.h"
#include "settings/record.h"

namespace tavro::app::core {
namespace {

using ::testing::ElementsAre;

TEST(MainWindow, TheRoomViewOnlyForAnInPersonMeetingThatAsksForIt) {
  struct Case {
    std::string profile, mode;
    bool room_view, one_on_one;
    std::string_view live;
  };
  for (const Case& c :
       {Case{"meeting", "room", false, false, "captions"}, Case{"meeting", "room", true, false, "room"},
        Case{"meeting", "room", false, true, "room"}, Case{"talk", "room", true, false, "captions"},
        Case{"viewing", "room", true, true, "captions"}, Case{"meeting", "online", true, true, "captions"},
        Case{"talk", "room", false, true, "captions"}, Case{"viewing", "room", true, false, "captions"},
        Case{"", "room", true, false, "room"}, Case{"meeting", "Room", true, true, "captions"}}) {
    settings::Settings s = settings::settings_default();
    s.profile = c.profile;
    s.mode = c.mode;
    s.room_view = c.room_view;
    EXPECT_EQ(main_window(s, c.one_on_one), c.live) << c.profile << " " << c.mode << " " << c.room_view;
  }
}

class LiveWindows : public ::testing::Test {
 protected:
  App& make() {
    settings::Settings s = settings::settings_default();
    s.mode = "room";
    s.room_view = true;
    return t.make_with(s);
  }
  testing::TestApp t;
};

TEST_F(LiveWindows, SwitchingModeDestroysTheHiddenOtherWindowAndBringsNothingUp) {
  App& app = make();  // the live window is "room"
  ASSERT_TRUE(open(app, "captions"));
  t.windows.set_state("captions", false, false);
  switch_mode(app);
  EXPECT_FALSE(t.windows.exists("captions"));
  EXPECT_EQ(t.tasks.run_all(), 0u);
  EXPECT_FALSE(t.windows.exists("room"));
}

TEST_F(LiveWindows, SwitchingModeFromAVisibleWindowResumesInTheNewOne) {
  App& app = make();
  ASSERT_TRUE(open(app, "captions"));
  t.windows.set_state("captions", true, false);
  switch_mode(app);
  EXPECT_FALSE(t.windows.exists("captions"));
  EXPECT_EQ(t.tasks.run_all(), 1u);
  EXPECT_TRUE(t.windows.exists("room"));
}

TEST_F(LiveWindows, ResumeEmitsOnlyToAWindowThatWasThere) {
  App& app = make();
  ASSERT_TRUE(emit_resume(app));
  EXPECT_TRUE(t.windows.exists("room"));
  EXPECT_TRUE(t.emitter.sent().empty());
  ASSERT_TRUE(emit_resume(app));
  ASSERT_EQ(t.emitter.sent().size(), 1u);
  EXPECT_EQ(t.emitter.sent()[0].event, "resume");
  t.windows.refuse_create("no room");
  ASSERT_TRUE(t.windows.destroy("room"));
  EXPECT_FALSE(emit_resume(app));
}

TEST_F(LiveWindows, TheModeMenuOpensOnTheWindowThatWasThere) {
  App& app = make();
  mode_menu_task(app);
  mode_menu_task(app);
  t.tasks.run_all();
  std::vector<std::string> names;
  for (const auto& sent : t.emitter.sent()) names.push_back(sent.event);
  EXPECT_THAT(names, ElementsAre("mode-menu"));
}

TEST_F(LiveWindows, TheModeMenuOfAClosedWindowWaitsForItsPageAndAFailedWindowDropsIt) {
  App& app = make();
  mode_menu_task(app);
  t.tasks.run_all();
  EXPECT_TRUE(t.windows.exists("room"));
  EXPECT_TRUE(t.emitter.sent().empty());                // the new page asks mode_state instead
  EXPECT_EQ(mode_state(app, "room").at("menu"), true);  // taken once
  EXPECT_EQ(mode_state(app, "room").at("menu"), false);

  ASSERT_TRUE(t.windows.destroy("room"));
  t.windows.refuse_create("no room");
  mode_menu_task(app);
  t.tasks.run_all();
  EXPECT_FALSE(t.windows.exists("room"));
  EXPECT_EQ(mode_state(app, "room").at("menu"), false);  // no page would ever take it
  EXPECT_TRUE(t.emitter.sent().empty());
}

}  // namespace
}  // namespace tavro::app::core
