#include "core/window_actions/front.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/testing/window_fixture.h"

namespace tavro::app::core {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(KeepsOnTop, CaptionsAndNotesFollowTheirSettingEveryOtherWindowKeepsOnTop) {
  settings::Settings s = settings::settings_default();
  s.caption_on_top = true;
  s.viewing_on_top = false;
  EXPECT_TRUE(keeps_on_top(s, "captions"));
  EXPECT_TRUE(keeps_on_top(s, "notes"));
  s.profile = "viewing";
  EXPECT_FALSE(keeps_on_top(s, "captions"));
  EXPECT_FALSE(keeps_on_top(s, "notes"));
  EXPECT_TRUE(keeps_on_top(s, "typing"));
  EXPECT_TRUE(keeps_on_top(s, "settings"));
}

class Front : public testing::WindowFixture {
 protected:
  App& make(bool on_top = true) {
    settings::Settings s = settings::settings_default();
    s.caption_on_top = on_top;
    App& app = t.make_with(s);
    open("captions", 1);
    open("notes", 2);
    open("settings", 3);
    stranger(50, "XLogo");
    return app;
  }

  // watch: runs the front watcher on a thread of its own, moving the clock one poll at a time until it ends;
  // answers its answer and the number of polls it took.
  std::pair<FrontKind, int> watch(App& app) {
    std::atomic<bool> done{false};
    FrontKind answer = FrontKind::Ordinary;
    std::thread watcher([&] {
      answer = front_watch(app);
      done = true;
    });
    int polls = 0;
    while (t.clock.step(std::chrono::milliseconds(150), [&] { return done.load(); })) ++polls;
    watcher.join();
    return {answer, polls};
  }
};

TEST_F(Front, FocusingAnOrdinaryWindowPutsTheFloatingWindowsBehindItCaptionsLast) {
  App& app = make();
  EXPECT_THAT(floating_windows(app), ElementsAre("notes", "captions"));
  t.window_manager.set_active(3);
  front_on_window_event(app, {"settings", WindowEventKind::Focused});
  EXPECT_TRUE(t.app->records().front_given_way.load());
  EXPECT_THAT(t.window_manager.requests(), ElementsAre("above 2 off", "below 2 3", "above 1 off", "below 1 3"));
  EXPECT_THAT(log(), Contains("front: the floating windows give way to settings"));
  auto order = *t.window_manager.stacking();
  EXPECT_THAT(order, ElementsAre(2, 1, 3, 50));

  // Focus moving to another application: after three polls that answer Other the windows float again.
  t.window_manager.set_active(50);
  t.window_manager.clear_requests();
  const auto [answer, polls] = watch(app);
  EXPECT_EQ(answer, FrontKind::Other);
  EXPECT_EQ(polls, 3);
  EXPECT_FALSE(t.app->records().front_given_way.load());
  EXPECT_THAT(t.window_manager.requests(), ElementsAre("above 2 on", "top 2", "above 1 on", "top 1"));
  EXPECT_THAT(log(), Contains("front: the floating windows float again (front Other, class XLogo)"));
  EXPECT_THAT(t.traced(), ElementsAre(nlohmann::json{
                              {"kind", "window"}, {"what", "float-again"}, {"why", "front Other, class XLogo"}}));
}

TEST_F(Front, TheWatcherEndsAtOnceInAnOrdinaryWindowAndFloatsAgainAtTheFirstPollInAFloatingOne) {
  App& app = make();
  t.window_manager.set_active(3);
  front_give_way(app, "settings");
  const auto [ordinary, ordinary_polls] = watch(app);
  EXPECT_EQ(ordinary, FrontKind::Ordinary);
  EXPECT_EQ(ordinary_polls, 1);
  EXPECT_TRUE(t.app->records().front_given_way.load());  // they stay behind

  t.window_manager.set_active(1);
  const auto [floating, floating_polls] = watch(app);
  EXPECT_EQ(floating, FrontKind::Floating);
  EXPECT_EQ(floating_polls, 1);
  EXPECT_FALSE(t.app->records().front_given_way.load());
  EXPECT_THAT(log(), Contains("front: the floating windows float again (front Floating, class tavro)"));
}

TEST_F(Front, WithNoForegroundWindowTheWatcherFloatsAgainOnceThePollsRunOut) {
  App& app = make();
  t.window_manager.set_active(3);
  front_give_way(app, "settings");
  t.window_manager.set_active(std::nullopt);
  const auto [answer, polls] = watch(app);
  EXPECT_EQ(answer, FrontKind::Unknown);
  EXPECT_EQ(polls, 8);
  EXPECT_THAT(log(), Contains("front: the floating windows float again (front Unknown, class )"));

  // A second watcher finds the flag clear and does nothing.
  t.window_manager.clear_requests();
  front_float_again(app, FrontKind::Unknown);
  EXPECT_THAT(t.window_manager.requests(), IsEmpty());
}

TEST_F(Front, AnotherProgramAlternatingWithNoForegroundNeverCountsToThreeAndTheEighthPollActs) {
  App& app = make();
  t.window_manager.set_active(3);
  front_give_way(app, "settings");
  std::atomic<bool> done{false};
  FrontKind answer = FrontKind::Ordinary;
  std::thread watcher([&] {
    answer = front_watch(app);
    done = true;
  });
  int polls = 0;
  for (;;) {
    // Back in its wait (or ended): the next poll sees the foreground set now.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done && t.clock.waiters() == 0 && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (done || t.clock.waiters() == 0) break;
    if (polls % 2 == 0) {
      t.window_manager.set_active(50);
    } else {
      t.window_manager.set_active(std::nullopt);
    }
    t.clock.advance(std::chrono::milliseconds(150));
    ++polls;
  }
  watcher.join();
  EXPECT_EQ(polls, 8);
  EXPECT_EQ(answer, FrontKind::Unknown);  // the eighth poll found no foreground window
  EXPECT_FALSE(t.app->records().front_given_way.load());
}

TEST_F(Front, NothingGivesWayWhenTheCaptionsDoNotKeepOnTopOrAFloatingWindowIsFocused) {
  App& app = make(/*on_top=*/false);
  EXPECT_THAT(floating_windows(app), IsEmpty());
  front_on_window_event(app, {"settings", WindowEventKind::Focused});
  EXPECT_FALSE(t.app->records().front_given_way.load());
  front_on_window_event(app, {"captions", WindowEventKind::Focused});  // no watcher: nothing had given way
  EXPECT_THAT(t.window_manager.requests(), IsEmpty());
}

TEST_F(Front, FrontKindAndTheForegroundClass) {
  App& app = make();
  t.window_manager.set_active(std::nullopt);
  EXPECT_EQ(front_kind(app), FrontKind::Unknown);
  EXPECT_EQ(foreground_class(app), "");
  t.window_manager.set_active(50);
  EXPECT_EQ(front_kind(app), FrontKind::Other);
  t.window_manager.set_active(2);
  EXPECT_EQ(front_kind(app), FrontKind::Floating);
  t.window_manager.add(60, {.pid = platform::own_pid(), .window_class = std::string(70, 'k') + "\xff"});
  t.window_manager.set_active(60);
  EXPECT_EQ(front_kind(app), FrontKind::Ordinary);  // another window of this process
  EXPECT_EQ(foreground_class(app), std::string(64, 'k'));
  t.window_manager.add(61, {.pid = 1, .window_class = "a\xff"});
  t.window_manager.set_active(61);
  EXPECT_EQ(foreground_class(app), "a\xEF\xBF\xBD");
  t.window_manager.fail_queries(true);
  EXPECT_EQ(front_kind(app), FrontKind::Unknown);
}

TEST_F(Front, TurningKeepOnTopOnWhileTheSettingsWindowHasTheFocusLetsItStayInFront) {
  App& app = make(/*on_top=*/false);
  t.window_manager.set_active(3);
  settings::Settings s = app.state().settings_in_force();
  s.caption_on_top = true;
  app.state().settings.replace(s);
  on_top_apply(app, s);
  EXPECT_TRUE(t.windows.state("captions")->on_top);
  EXPECT_TRUE(t.windows.state("notes")->on_top);
  EXPECT_TRUE(t.app->records().front_given_way.load());
  EXPECT_THAT(log(), Contains("front: the floating windows give way to settings"));
}

}  // namespace
}  // namespace tavro::app::core
