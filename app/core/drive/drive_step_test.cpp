#include "core/drive/drive_step.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/main_window.h"
#include "core/state/app_state.h"
#include "core/testing/held_host.h"
#include "core/testing/test_app.h"

namespace tavro::app::core {
namespace {

using ::testing::ElementsAre;

TEST(DriveActionOf, SixExactLowerCaseWordsAndNothingElse) {
  struct Case {
    const char* word;
    std::optional<DriveAction> action;
  };
  const Case cases[] = {
      {"start", DriveAction::Start},
      {"end", DriveAction::End},
      {"pause", DriveAction::Pause},
      {"resume", DriveAction::Resume},
      {"restart", DriveAction::Restart},
      {"quit", DriveAction::Quit},
      {"Start", std::nullopt},
      {"QUIT", std::nullopt},
      {" start", std::nullopt},
      {"start ", std::nullopt},
      {"", std::nullopt},
      {"stop", std::nullopt},
      {"pause\n", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(drive_action_of(c.word), c.action) << '"' << c.word << '"';
}

// A TestApp whose listening hooks write what they were asked into one journal.
class DriveStepTest : public ::testing::Test {
 protected:
  DriveStepTest() {
    t.start_listening = [this](App&) { journal.push_back("start"); };
    t.stop_listening = [this](App&) { journal.push_back("end"); };
    t.pause_listening = [this](App&, bool on) { journal.push_back(on ? "pause" : "resume"); };
    t.restart_engine = [this](App&, const settings::Settings& s) { journal.push_back("restart " + s.profile); };
    settings::Settings in_force = settings::settings_default();
    in_force.profile = "talk";
    app = &t.make_with(in_force);
  }

  testing::TestApp t;
  App* app = nullptr;
  std::vector<std::string> journal;
};

TEST_F(DriveStepTest, EachStepIsTheUsersActionOfTheSameName) {
  testing::HeldHost host(app->state().engine);
  for (DriveAction action :
       {DriveAction::Start, DriveAction::Pause, DriveAction::Resume, DriveAction::Restart, DriveAction::End}) {
    drive_step(*app, action);
  }
  EXPECT_THAT(journal, ElementsAre("start", "pause", "resume", "restart talk", "end"));
  EXPECT_EQ(t.exit_code.load(), -1);
}

// A driven start shows the meeting as the tray's Start does: its window comes up beside the start.
TEST_F(DriveStepTest, AStartBringsUpTheMeetingsWindow) {
  drive_step(*app, DriveAction::Start);
  t.tasks.run_all();
  EXPECT_THAT(journal, ElementsAre("start"));
  EXPECT_TRUE(t.windows.exists(main_window(*app)));
}

TEST_F(DriveStepTest, ARestartWithoutALiveSessionDoesNothing) {
  drive_step(*app, DriveAction::Restart);
  EXPECT_TRUE(journal.empty());
}

TEST_F(DriveStepTest, QuitAsksExitCodeZeroEvenDuringASession) {
  testing::HeldHost host(app->state().engine);
  drive_step(*app, DriveAction::Quit);
  EXPECT_EQ(t.exit_code.load(), 0);
  EXPECT_TRUE(journal.empty());  // the exit steps end the session, not the step
}

TEST(DriveStepWithoutHooks, AnAppWithoutListeningHooksIgnoresTheSteps) {
  testing::TestApp t;
  App& app = t.make_with(settings::settings_default());
  testing::HeldHost host(app.state().engine);
  for (DriveAction action :
       {DriveAction::Start, DriveAction::End, DriveAction::Pause, DriveAction::Resume, DriveAction::Restart}) {
    drive_step(app, action);
  }
  EXPECT_EQ(t.exit_code.load(), -1);
}

}  // namespace
}  // namespace tavro::app::core
