#include "core/lifecycle/second_launch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/log.h"
#include "core/state/install_slot.h"
#include "core/testing/core_inside.h"
#include "core/testing/held_host.h"
#include "core/testing/test_app.h"

namespace tavro::app::core {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::TestApp;

TEST(SecondLaunch, WritesTheCountAndBringsSetUpForward) {
  TestApp t;
  App& app = t.make_with(settings::settings_default());
  base::LogCapture capture;
  second_launch(app, 2);
  EXPECT_THAT(capture.lines(), ElementsAre("second launch: ignored 2 argument(s)"));
  EXPECT_FALSE(t.windows.exists("setup"));  // on the task runtime
  t.tasks.run_all();
  EXPECT_TRUE(t.windows.exists("setup"));
}

TEST(SecondLaunch, WithoutArgumentsNothingIsWritten) {
  TestApp t;
  App& app = t.make_with(settings::settings_default());
  base::LogCapture capture;
  second_launch(app, 0);
  t.tasks.run_all();
  EXPECT_THAT(capture.lines(), IsEmpty());
  EXPECT_TRUE(t.windows.exists("setup"));
}

TEST(SecondLaunch, TheWindowFollowsSetUpTheEngineAndTheMode) {
  TestApp t;
  t.derived.setup_done = [](const settings::Settings&) { return true; };
  settings::Settings s = settings::settings_default();
  s.mode = "room";
  s.room_view = true;
  App& app = t.make_with(s);
  EXPECT_EQ(second_launch_window(app), "start");
  testing::HeldHost host(app.state().engine);
  EXPECT_EQ(second_launch_window(app), "room");
  s.profile = "talk";
  app.state().settings.replace(s);
  EXPECT_EQ(second_launch_window(app), "captions");
}

TEST(SecondLaunch, SetUpComesFirstWhileItRunsOrIsNotDone) {
  struct Case {
    bool setup_done, installing, poisoned, session;
    std::string_view window;
  };
  for (const Case& c : {Case{false, false, false, false, "setup"}, Case{false, false, false, true, "setup"},
                        Case{true, true, false, false, "setup"}, Case{true, true, false, true, "setup"},
                        Case{true, false, true, false, "setup"}, Case{true, false, false, true, "captions"},
                        Case{true, false, false, false, "start"}}) {
    TestApp t;
    t.derived.setup_done = [&c](const settings::Settings&) { return c.setup_done; };
    App& app = t.make_with(settings::settings_default());
    if (c.installing) {
      ASSERT_TRUE(app.state().install_job.take(std::make_shared<base::StopFlag>(false)));
    }
    if (c.poisoned) testing::CoreInside::poison(app.state().install_job);
    std::optional<testing::HeldHost> host;
    if (c.session) host.emplace(app.state().engine);
    second_launch(app, 0);
    t.tasks.run_all();
    EXPECT_EQ(t.windows.labels(), std::vector<std::string>{std::string(c.window)})
        << c.setup_done << c.installing << c.poisoned << c.session;
  }
}

TEST(SecondLaunch, AWindowThatCannotOpenIsReported) {
  TestApp t;
  App& app = t.make_with(settings::settings_default());
  t.windows.refuse_create("no display");
  base::LogCapture capture;
  second_launch(app, 1);
  t.tasks.run_all();
  EXPECT_THAT(capture.lines(),
              ElementsAre("second launch: ignored 1 argument(s)", "second launch: could not show setup: no display"));
}

}  // namespace
}  // namespace tavro::app::core
