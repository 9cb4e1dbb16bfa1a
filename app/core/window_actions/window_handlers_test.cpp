#include "core/window_actions/window_handlers.h"

#include <algorithm>
#include <chrono>
#include <future>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/clock_drive.h"
#include "base/thread.h"
#include "core/state/app_state.h"
#include "core/state/status_slots.h"
#include "core/testing/core_inside.h"
#include "core/testing/held_host.h"
#include "core/testing/test_app.h"
#include "core/window_actions/window_open.h"

namespace tavro::app::core {
namespace {

using testing::FakeEmitter;
using testing::HeldHost;
using testing::TestApp;

std::vector<FakeEmitter::Sent> close_asks(const FakeEmitter& emitter) {
  std::vector<FakeEmitter::Sent> asks;
  for (const auto& sent : emitter.sent()) {
    if (sent.event == "close-asked") asks.push_back(sent);
  }
  return asks;
}

struct WindowHandlersTest : ::testing::Test {
  WindowHandlersTest() : app(t.make_with(settings::settings_default())) {}

  TestApp t;
  App& app;
};

TEST_F(WindowHandlersTest, ALiveWindowStaysOpenAndOnlyItsPageIsAsked) {
  for (const std::string label : {"captions", "room"}) {
    ASSERT_TRUE(create_with(app, label, true, {}));
    ASSERT_TRUE(create_with(app, "start", true, {}));
    const std::size_t before = close_asks(t.emitter).size();
    {
      HeldHost host(app.state().engine);
      for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(t.windows.close(label)) << label;  // asked again for as long as the session lives
        EXPECT_TRUE(t.windows.exists(label));
        EXPECT_TRUE(t.windows.state(label)->focused);
      }
      const std::vector<FakeEmitter::Sent> asks = close_asks(t.emitter);
      ASSERT_EQ(asks.size(), before + 2);
      for (std::size_t i = before; i < asks.size(); ++i) {
        EXPECT_EQ(asks[i], (FakeEmitter::Sent{label, "close-asked", label}));
      }
      EXPECT_TRUE(t.windows.close("start"));  // not a live window: it goes
    }
    EXPECT_TRUE(t.windows.close(label)) << label;  // no session: the window closes
    EXPECT_EQ(close_asks(t.emitter).size(), before + 2);
  }
}

// Counts of the caption window's steps.
struct CaptionSteps {
  CaptionWindowSteps steps() {
    return {.snap_follow_start = [this](App&) { ++follows; },
            .placement_saver_start = [this](App&) { ++savers; },
            .app_bar_remove = [this] { ++app_bars; },
            .frame_redraw = [this](App&) { ++redraws; }};
  }
  int follows = 0;
  int savers = 0;
  int app_bars = 0;
  int redraws = 0;
};

TEST_F(WindowHandlersTest, FiftyMovesStartOneSaverAndEveryMoveRestampsIt) {
  CaptionSteps count;
  const CaptionWindowSteps steps = count.steps();
  for (int i = 0; i < 50; ++i) {
    t.clock.advance(std::chrono::milliseconds(20));
    caption_window_events(app, {"captions", WindowEventKind::Moved}, steps);
  }
  EXPECT_EQ(count.savers, 1);
  EXPECT_EQ(count.follows, 50);
  EXPECT_EQ(app.records().tray.moved_at.copy(), t.clock.now());
  // The saver empties the stamp when it has saved: the next move starts a new one.
  app.records().tray.moved_at.replace(std::nullopt);
  caption_window_events(app, {"captions", WindowEventKind::Moved}, steps);
  EXPECT_EQ(count.savers, 2);
}

TEST_F(WindowHandlersTest, AResizeAloneStartsTheSaverButNoFollow) {
  CaptionSteps count;
  caption_window_events(app, {"captions", WindowEventKind::Resized}, count.steps());
  EXPECT_EQ(count.savers, 1);
  EXPECT_EQ(count.follows, 0);
}

TEST_F(WindowHandlersTest, DestroyedRemovesTheAppBarAndFocusEitherWayRedraws) {
  CaptionSteps count;
  for (const WindowEventKind kind : {WindowEventKind::Focused, WindowEventKind::Unfocused,
                                     WindowEventKind::CloseRequested, WindowEventKind::ThemeChanged}) {
    caption_window_events(app, {"captions", kind}, count.steps());
  }
  EXPECT_EQ(count.redraws, 2);
  EXPECT_EQ(count.app_bars, 0);
  caption_window_events(app, {"captions", WindowEventKind::Destroyed}, count.steps());
  EXPECT_EQ(count.app_bars, 1);
  EXPECT_EQ(count.savers + count.follows, 0);
}

TEST_F(WindowHandlersTest, TheCaptionWindowCarriesItsTwoHandlersAndTheRoomItsTwo) {
  ASSERT_TRUE(create_with(app, "captions", true, {}));
  ASSERT_TRUE(create_with(app, "room", true, {}));
  EXPECT_EQ(testing::CoreInside::count(app.window_handlers(), "captions"), 2u);
  EXPECT_EQ(testing::CoreInside::count(app.window_handlers(), "room"), 2u);
  // The window's events reach its handler through the hook: a move stamps the caption window.
  t.windows.send("captions", WindowEventKind::Moved);
  EXPECT_TRUE(app.records().tray.moved_at.copy().has_value());
  // The move started the placement saver: let it rest, save and end before the App goes.
  EXPECT_TRUE(base::testing::drive_until(t.clock, std::chrono::milliseconds(250), [&] {
    const auto names = base::live_thread_names();
    return std::find(names.begin(), names.end(), "tavro-placement") == names.end();
  }));
}

TEST_F(WindowHandlersTest, ClosingTheEndedWindowWithNothingLiveOpensStart) {
  ASSERT_TRUE(create_with(app, "ended", true, {}));
  EXPECT_TRUE(t.windows.close("ended"));
  t.tasks.run_all();
  EXPECT_TRUE(t.windows.exists("start"));
}

TEST_F(WindowHandlersTest, ClosingTheEndedWindowDuringANewSessionOpensNothing) {
  ASSERT_TRUE(create_with(app, "ended", true, {}));
  HeldHost host(app.state().engine);
  EXPECT_TRUE(t.windows.close("ended"));
  t.tasks.run_all();
  EXPECT_FALSE(t.windows.exists("start"));
}

TEST_F(WindowHandlersTest, DestroyingTheEndedWindowReleasesALingeringHost) {
  // A host that lingers over its ended meeting until its release flag rises.
  std::promise<void> lingering;
  std::promise<void> released;
  ASSERT_TRUE(app.state().engine.host_install([&] {
    return std::optional<HostBody>([&](HostStart start) {
      engine::raise_flag(start.flags.lingering);
      lingering.set_value();
      start.flags.release->wait(false);
      released.set_value();
    });
  }));
  ASSERT_EQ(lingering.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  ASSERT_TRUE(create_with(app, "ended", true, {}));
  ASSERT_TRUE(t.windows.destroy("ended"));
  EXPECT_EQ(released.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  app.state().engine.engine_stop();
}

TEST_F(WindowHandlersTest, TheSelectionWindowHidesWhenItLosesTheFocusAndStays) {
  ASSERT_TRUE(create_with(app, "selection", true, {}));
  ASSERT_TRUE(t.windows.show("selection"));
  t.windows.send("selection", WindowEventKind::Focused);
  EXPECT_TRUE(t.windows.state("selection")->visible);
  t.windows.send("selection", WindowEventKind::Unfocused);
  EXPECT_FALSE(t.windows.state("selection")->visible);
  EXPECT_TRUE(t.windows.exists("selection"));
}

TEST_F(WindowHandlersTest, TheSettingsAndSpeechWindowsHandTheirEndsToTasks) {
  for (const char* label : {"settings", "speak", "room"}) {
    ASSERT_TRUE(create_with(app, label, true, {}));
    ASSERT_TRUE(t.windows.destroy(label));
    EXPECT_EQ(t.tasks.run_all(), 1u) << label;
  }
}

TEST(SpeakWindowClose, TheSpeakWindowsEndStopsTheCamera) {
  TestApp t;
  int stops = 0;
  t.assist.camera_stop = [&stops](App&) { ++stops; };
  App& app = t.make_with(settings::settings_default());
  struct Row {
    const char* label;
    bool ends;
  };
  for (const Row row : {Row{"room", false}, Row{"settings", false}, Row{"speak", true}}) {
    stops = 0;
    ASSERT_TRUE(create_with(app, row.label, true, {}));
    ASSERT_TRUE(t.windows.destroy(row.label));
    t.tasks.run_all();
    EXPECT_EQ(stops, row.ends ? 1 : 0) << row.label;
  }
}

// Closing a window that takes my speech ends its part once, on the blocking pool, never on the window's own
// event; closing any other window leaves my speech alone.
TEST(SpeechWindowClose, EachOfTheTwoWindowsEndsMySpeechOnceOffItsEvent) {
  TestApp t;
  std::vector<std::string> ended;
  t.assist.my_speech_end = [&ended](App&, std::string_view label) { ended.emplace_back(label); };
  App& app = t.make_with(settings::settings_default());
  for (const auto& decl : app.window_table()) {
    ASSERT_TRUE(create_with(app, decl.label, true, {})) << decl.label;
    ASSERT_TRUE(t.windows.destroy(decl.label)) << decl.label;
    EXPECT_TRUE(ended.empty()) << decl.label;  // the event itself waits for nothing
    t.tasks.run_all();
    const bool takes = decl.label == "speak" || decl.label == "room";
    EXPECT_EQ(ended, takes ? std::vector<std::string>{std::string(decl.label)} : std::vector<std::string>{})
        << decl.label;
    ended.clear();
  }
}

TEST_F(WindowHandlersTest, EventsOfAnyKindInAnyOrderLeaveEveryWindowWhole) {
  const std::vector<WindowEventKind> kinds = {
      WindowEventKind::ThemeChanged,   WindowEventKind::Unfocused, WindowEventKind::Destroyed, WindowEventKind::Moved,
      WindowEventKind::CloseRequested, WindowEventKind::Focused,   WindowEventKind::Resized};
  for (const auto& decl : app.window_table()) {
    // Events for a window that does not exist yet, then for the open window, in two orders.
    for (const WindowEventKind kind : kinds) t.windows.send(decl.label, kind);
    ASSERT_TRUE(create_with(app, decl.label, true, {})) << decl.label;
    for (const WindowEventKind kind : kinds) {
      if (kind != WindowEventKind::Destroyed) t.windows.send(decl.label, kind);
    }
    for (auto kind = kinds.rbegin(); kind != kinds.rend(); ++kind) {
      if (*kind != WindowEventKind::Destroyed) t.windows.send(decl.label, *kind);
    }
    t.tasks.run_all();
    EXPECT_TRUE(t.windows.exists(decl.label)) << decl.label;  // nothing live: nothing closed it either
  }
  for (const auto& decl : app.window_table()) (void)t.windows.close(decl.label);
  t.tasks.run_all();
  for (const auto& decl : app.window_table()) {
    if (decl.label != "start") {
      EXPECT_EQ(testing::CoreInside::count(app.window_handlers(), decl.label), 0u) << decl.label;
    }
  }
}

}  // namespace
}  // namespace tavro::app::core
