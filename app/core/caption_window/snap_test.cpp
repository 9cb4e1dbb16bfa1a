#include "core/caption_window/snap.h"

#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/thread.h"
#include "core/caption_window/app_bar.h"
#include "core/caption_window/caption_dock.h"
#include "core/caption_window/caption_placement.h"
#include "core/caption_window/snap_board.h"
#include "core/lifecycle/exit_steps.h"
#include "core/testing/core_inside.h"
#include "core/testing/own_process.h"
#include "core/testing/window_fixture.h"

namespace tavro::app::core {
namespace {

using namespace std::chrono_literals;

settings::Settings snappable() {
  settings::Settings s = settings::settings_default();
  s.caption_snap = true;
  s.caption_position = "floating";
  s.caption_mini = false;
  s.profile = "meeting";
  s.mode = "captions";
  s.room_view = false;
  s.top_height = 176;
  return s;
}

TEST(CaptionSnappable, OnlyTheFloatingLiveCaptionWindowSnaps) {
  struct Row {
    const char* what;
    std::function<void(settings::Settings&)> change;
    bool one_on_one;
    bool snaps;
  };
  const Row rows[] = {
      {"floating", [](settings::Settings&) {}, false, true},
      {"snapping off", [](settings::Settings& s) { s.caption_snap = false; }, false, false},
      {"watching", [](settings::Settings& s) { s.profile = "viewing"; }, false, false},
      {"docked at the top", [](settings::Settings& s) { s.caption_position = "top"; }, false, false},
      {"docked at the bottom", [](settings::Settings& s) { s.caption_position = "bottom"; }, false, false},
      {"mini captions", [](settings::Settings& s) { s.caption_mini = true; }, false, false},
      {"the room view is the live window",
       [](settings::Settings& s) {
         s.mode = "room";
         s.room_view = true;
       },
       false, false},
      {"a one-on-one meeting in the room mode", [](settings::Settings& s) { s.mode = "room"; }, true, false},
      {"a one-on-one talk keeps the captions",
       [](settings::Settings& s) {
         s.mode = "room";
         s.profile = "talk";
       },
       true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    settings::Settings s = snappable();
    row.change(s);
    EXPECT_EQ(caption_snappable(s, row.one_on_one), row.snaps);
  }
}

class Snap : public testing::WindowFixture {
 protected:
  App& make(settings::Settings s = snappable()) {
    App& app = t.make_with(std::move(s));
    t.windows.set_screens({{Screen{.name = "DP-1", .width = 1920, .height = 1080, .work = {0, 0, 1920, 1040}}},
                           std::optional<std::string>("DP-1")});
    open("captions", 1);
    t.windows.set_geometry("captions", {600, 400, 620, 300});
    return app;
  }
  void press_at(double x, double y) { t.windows.set_pointer(Pointer{.x = x, .y = y, .primary_down = true}); }
  void release_at(double x, double y) { t.windows.set_pointer(Pointer{.x = x, .y = y, .primary_down = false}); }
  std::string position() { return t.app->state().settings_in_force().caption_position; }
  bool board_shown() {
    auto board = t.windows.state(kSnapBoard);
    return board && board->visible;
  }
  // follow_on_a_thread: starts following the drag on a thread of the test's own, for it to join.
  std::thread follow_on_a_thread(App& app) {
    std::thread follow;
    snap_follow_start(app, [&](std::function<void()> body) {
      follow = std::thread(std::move(body));
      return true;
    });
    return follow;
  }
  // tick: the follow is asleep on the clock; moves the time on by `step`.
  void tick(base::Duration step = kSnapPoll) {
    t.clock.await_waiters(1);
    t.clock.advance(step);
  }
};

TEST_F(Snap, AFollowThatCannotStartLetsTheNextDragTry) {
  App& app = make();
  press_at(900, 500);
  int asked = 0;
  const SnapThreadStart refuse = [&](std::function<void()>) {
    ++asked;
    return false;
  };
  snap_follow_start(app, refuse);
  EXPECT_FALSE(snap_following(app));
  snap_follow_start(app, refuse);
  EXPECT_EQ(asked, 2);
}

// Quit while a drag is followed (the button still down) and a move waits to rest: the exit wakes both threads
// and joins them; neither docks nor saves on its way out. The whole exit, in a process of its own.
TEST_F(Snap, QuitDuringAFollowAndAPendingSaveEndsBothThreadsWithoutAChange) {
  testing::expect_in_own_process([this] {
    App& app = make();
    press_at(900, 10);
    caption_move_stamp_set(app);
    snap_follow_start(app);
    caption_placement_saver_start(app);
    ASSERT_TRUE(snap_following(app));
    t.clock.await_waiters(2);
    const settings::Settings before = app.state().settings_in_force();

    on_exit(app);
    EXPECT_EQ(testing::CoreInside::running(app.records().changes), 0u);
    EXPECT_FALSE(snap_following(app));
    for (const std::string& name : base::live_thread_names()) {
      EXPECT_NE(name, "tavro-snap");
      EXPECT_NE(name, "tavro-placement");
    }
    EXPECT_EQ(app.state().settings_in_force().caption_position, before.caption_position);
    EXPECT_EQ(app.state().settings_in_force().caption_windows, before.caption_windows);
    // A drag after the exit starts no thread.
    snap_follow_start(app);
    EXPECT_FALSE(snap_following(app));
  });
}

TEST_F(Snap, NoFollowStartsWithoutThePressOrForAWindowThatDoesNotSnap) {
  struct Row {
    const char* what;
    std::function<void(settings::Settings&)> change;
    bool pressed;
  };
  const Row rows[] = {
      {"the button is up", [](settings::Settings&) {}, false},
      {"watching", [](settings::Settings& s) { s.profile = "viewing"; }, true},
      {"docked", [](settings::Settings& s) { s.caption_position = "top"; }, true},
  };
  App& app = make();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    settings::Settings s = snappable();
    row.change(s);
    app.state().settings.replace(s);
    if (row.pressed) {
      press_at(900, 500);
    } else {
      release_at(900, 500);
    }
    int asked = 0;
    snap_follow_start(app, [&](std::function<void()>) {
      ++asked;
      return true;
    });
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(snap_following(app));
  }
}

TEST_F(Snap, ADragToTheTopShowsTheBoardAndTheReleaseDocksThere) {
  App& app = make();
  EXPECT_EQ(snap_board_payload(app), std::nullopt);
  press_at(900, 10);
  std::thread follow = follow_on_a_thread(app);
  EXPECT_TRUE(snap_following(app));
  snap_follow_start(app, [](std::function<void()>) -> bool {
    ADD_FAILURE() << "a second follow";
    return false;
  });

  for (int pass = 0; pass < 12; ++pass) tick();  // 288 ms: not settled yet
  t.clock.await_waiters(1);
  EXPECT_FALSE(board_shown());
  tick();  // 312 ms
  t.clock.await_waiters(1);
  EXPECT_TRUE(board_shown());
  EXPECT_EQ(t.windows.state(kSnapBoard)->geometry, (WindowRect{0, 0, 1920, 176}));
  const auto payload = snap_board_payload(app);
  ASSERT_TRUE(payload);
  EXPECT_EQ((*payload)["edge"], "top");
  EXPECT_TRUE(t.windows.state(kSnapBoard)->opening.decl.click_through);

  t.clock.await_waiters(1);
  release_at(900, 10);
  t.clock.advance(kSnapPoll);  // the release: the board goes, the dock waits 80 ms
  t.clock.await_waiters(1);
  EXPECT_FALSE(board_shown());
  EXPECT_FALSE(snap_following(app));
  EXPECT_EQ(position(), "floating");
  t.clock.advance(kSnapDockPause);
  follow.join();
  EXPECT_EQ(position(), "top");
  EXPECT_EQ(snap_board_payload(app), payload);  // kept after the board hid
  // Docked at once, not at the window's next move: the strip along the top, its edge reserved.
  EXPECT_EQ(t.windows.state("captions")->geometry, (WindowRect{0, 0, 1920, 176}));
  EXPECT_EQ(app_bar_rect(), (WmRect{0, 0, 1920, 176}));
  EXPECT_EQ(t.window_manager.window(1)->edge.top, 176u);
}

TEST_F(Snap, AReleaseBeforeTheBoardSettledDocksNowhere) {
  App& app = make();
  press_at(900, 10);
  std::thread follow = follow_on_a_thread(app);
  for (int pass = 0; pass < 5; ++pass) tick();
  t.clock.await_waiters(1);
  release_at(900, 10);
  t.clock.advance(kSnapPoll);
  follow.join();
  EXPECT_FALSE(board_shown());
  EXPECT_EQ(position(), "floating");
  EXPECT_FALSE(snap_following(app));
}

TEST_F(Snap, AResizeEndsTheFollowWithoutDocking) {
  App& app = make();
  press_at(900, 10);
  std::thread follow = follow_on_a_thread(app);
  for (int pass = 0; pass < 14; ++pass) tick();
  t.clock.await_waiters(1);
  EXPECT_TRUE(board_shown());
  t.windows.set_geometry("captions", {600, 0, 630, 300});
  t.clock.advance(kSnapPoll);
  follow.join();
  EXPECT_FALSE(board_shown());
  EXPECT_EQ(position(), "floating");
}

}  // namespace
}  // namespace tavro::app::core
