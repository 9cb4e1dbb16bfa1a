#include "core/engine_slot/watch_slot.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/app.h"
#include "core/sharing_hooks.h"
#include "core/testing/fake_ui_thread.h"
#include "core/testing/held_host.h"
#include "core/testing/test_app.h"
#include "core/tray/tray.h"
#include "core/tray_actions/tray_menu.h"
#include "settings/record.h"

namespace tavro::app::core {
namespace {

using engine::WatchCommand;
using engine::WatchReport;
using engine::WatchReportKind;

// The far side of a watcher the test made in place of the engine's thread. Like that thread, it ends when its
// stop flag rises, and its reports close.
struct FakeWatcher {
  base::Sender<WatchReport> reports;
  base::Receiver<WatchCommand> commands;
  engine::WatchStateByte state;
  vad::SegmenterConfig config;
  std::uint8_t mode = 0;
};

// WatchBench: an App whose watchers are FakeWatchers, with a tray to count refreshes.
struct WatchBench {
  App& make(settings::Settings settings) {
    t.assets["i18n/index.json"] = R"([{"code": "en", "name": "English"}])";
    t.assets["i18n/en.json"] = "{}";
    t.derived.setup_done = [](const settings::Settings&) { return true; };
    t.derived.session_config_build = [this](App&, const settings::Settings&) -> Result<SessionBuild> {
      if (models_missing) return fail(ErrorKind::NotFound, "models-missing");
      return SessionBuild{};
    };
    t.watch_spawn = [this](App&, engine::AudioSource, vad::SegmenterConfig config,
                           std::uint8_t mode) -> Result<engine::Watch> {
      auto [commands_tx, commands_rx] = base::unbounded_channel<WatchCommand>();
      auto [reports_tx, reports_rx] = base::unbounded_channel<WatchReport>();
      engine::Watch watch;
      watch.commands = std::move(commands_tx);
      watch.reports = std::move(reports_rx);
      watch.stop = engine::make_flag(false);
      watch.state = std::make_shared<std::atomic<std::uint8_t>>(mode);
      std::lock_guard lock(mutex);
      FakeWatcher& fake =
          watchers.emplace_back(FakeWatcher{std::move(reports_tx), std::move(commands_rx), watch.state, config, mode});
      auto thread = base::spawn_thread({.name = "fake-watch"}, [this, &fake, stop = watch.stop] {
        stop->wait(false);
        std::lock_guard ended(mutex);
        fake.reports.reset();
      });
      if (!thread) return std::unexpected(thread.error());
      watch.thread = std::move(*thread);
      return watch;
    };
    t.post_to_ui = ui.poster();
    t.start_listening = [this](App&) { ui.post([this] { ++starts; }); };
    t.stop_listening = [this](App&) { ++stops; };
    settings.auto_listen = true;
    App& app = t.make_with(std::move(settings));
    EXPECT_TRUE(tray_create(app));
    icon = t.trays.last();
    return app;
  }

  FakeWatcher& watcher(std::size_t i) {
    std::lock_guard lock(mutex);
    return watcher_of(i);
  }
  FakeWatcher& watcher_of(std::size_t i) { return watchers.at(i); }  // with `mutex` held
  std::size_t spawned() {
    std::lock_guard lock(mutex);
    return watchers.size();
  }
  // report: what watcher `i` hears; false once it has ended.
  bool report(std::size_t i, WatchReport r) {
    std::lock_guard lock(mutex);
    return watchers.at(i).reports.send(std::move(r)).has_value();
  }

  testing::FakeUiThread ui;  // outlives the App's follower threads
  std::mutex mutex;          // these two outlive the fake watchers' threads, which the App ends
  std::deque<FakeWatcher> watchers;
  testing::TestApp t;
  std::shared_ptr<testing::FakeTrayIcon> icon;
  bool models_missing = false;
  int starts = 0;
  std::atomic<int> stops{0};
};

class WatchSlotTest : public ::testing::Test, public WatchBench {};

TEST_F(WatchSlotTest, TheSilenceThatEndsASessionIsAutoStopMinutesFromOneToSixty) {
  for (const auto& [minutes, end_ms] : {std::pair{0u, 60000u}, {5u, 300000u}, {90u, 3600000u}}) {
    WatchBench fixture;
    settings::Settings s = settings::settings_default();
    s.auto_stop_minutes = minutes;
    App& app = fixture.make(s);
    watch_start(app);
    ASSERT_EQ(fixture.spawned(), 1u);
    EXPECT_EQ(fixture.watcher(0).config.end_ms, end_ms) << minutes;
    EXPECT_EQ(fixture.watcher(0).config.start_ms, 1500u);
    EXPECT_EQ(fixture.watcher(0).config.window_ms, 4000u);
    EXPECT_EQ(fixture.watcher(0).mode, 0);
    EXPECT_EQ(watch_status(app), WatchStatus::Waiting);
    watch_stop(app);
  }
}

// The phones server feeds the session from the phones: no watcher listens beside it, nor beside the nearby share.
TEST_F(WatchSlotTest, NoWatcherStartsWhileASharingServerRuns) {
  using Running = std::function<bool(App&)> SharingHooks::*;
  for (const auto& [server, running_hook] : {std::pair<const char*, Running>{"phones", &SharingHooks::phones_running},
                                             {"nearby", &SharingHooks::nearby_running}}) {
    WatchBench fixture;
    bool running = true;
    fixture.t.sharing.*running_hook = [&running](App&) { return running; };
    App& app = fixture.make(settings::settings_default());
    watch_start(app);
    EXPECT_FALSE(watch_running(app)) << server;
    EXPECT_EQ(fixture.spawned(), 0u) << server;
    running = false;
    watch_start(app);
    EXPECT_TRUE(watch_running(app)) << server;
    watch_stop(app);
  }
}

TEST_F(WatchSlotTest, AutoListenOffOnlyEndsTheOldWatcherAndRefreshesTheTray) {
  App& app = make(settings::settings_default());
  watch_start(app);
  ASSERT_TRUE(watch_running(app));
  app.state().settings.replace([] {
    settings::Settings s = settings::settings_default();
    s.auto_listen = false;
    return s;
  }());
  const int menus = icon->menus_set();
  watch_start(app);
  EXPECT_FALSE(watch_running(app));
  EXPECT_EQ(watch_status(app), std::nullopt);
  EXPECT_EQ(spawned(), 1u);
  EXPECT_EQ(icon->menus_set(), menus + 1);
  auto told = watcher(0).commands.try_recv();  // the old one was ended: nobody can command it any more
  ASSERT_FALSE(told);
  EXPECT_EQ(told.error(), base::RecvError::Closed);
}

TEST_F(WatchSlotTest, MissingModelsMarkNoInputForTheTray) {
  models_missing = true;
  App& app = make(settings::settings_default());
  watch_start(app);
  EXPECT_EQ(spawned(), 0u);
  EXPECT_FALSE(watch_running(app));
  EXPECT_EQ(watch_status(app), WatchStatus::NoInput);
  EXPECT_EQ(tray_facts(app).auto_state, WatchStatus::NoInput);
  watch_stop(app);  // clears the mark
  EXPECT_EQ(watch_status(app), std::nullopt);
}

TEST_F(WatchSlotTest, PausedWhileARestartIsUnderWayLeavesTheSlotEmptyAndTheTrayAlone) {
  App& app = make(settings::settings_default());
  watch_start(app);
  ASSERT_TRUE(watch_running(app));
  app.state().engine.set_paused(true);
  app.state().engine.cells().pending_restarts->fetch_add(1);
  const int menus = icon->menus_set();
  watch_start(app);
  EXPECT_FALSE(watch_running(app));
  EXPECT_EQ(spawned(), 1u);
  EXPECT_EQ(icon->menus_set(), menus);
}

TEST_F(WatchSlotTest, AHeldWatcherStartsAgainHeld) {
  App& app = make(settings::settings_default());
  watch_start(app);
  watcher(0).state->store(2);
  EXPECT_EQ(watch_status(app), WatchStatus::Held);
  watch_start(app);
  ASSERT_EQ(spawned(), 2u);
  EXPECT_EQ(watcher(1).mode, 2);
  watcher(1).state->store(0);
  watch_start(app);
  ASSERT_EQ(spawned(), 3u);
  EXPECT_EQ(watcher(2).mode, 0);
}

// The tray and the next watcher's start mode read the watcher's state byte as the engine reads it: any value
// but 1 and 2 is waiting.
TEST_F(WatchSlotTest, TheTrayAndTheNextStartReadTheStateByteAsTheEngineDoes) {
  App& app = make(settings::settings_default());
  const std::tuple<std::uint8_t, WatchStatus, std::uint8_t> cases[] = {{0, WatchStatus::Waiting, 0},
                                                                       {1, WatchStatus::Listening, 0},
                                                                       {2, WatchStatus::Held, 2},
                                                                       {3, WatchStatus::Waiting, 0},
                                                                       {255, WatchStatus::Waiting, 0}};
  std::size_t i = 0;
  for (const auto& [byte, status, next_mode] : cases) {
    watch_start(app);
    ASSERT_EQ(spawned(), i + 1);
    watcher(i).state->store(byte);
    EXPECT_EQ(watch_status(app), status) << int(byte);
    watch_start(app);
    ++i;
    EXPECT_EQ(watcher(i).mode, next_mode) << int(byte);
    ++i;
  }
  watch_stop(app);
}

TEST_F(WatchSlotTest, SessionMessagesReachTheRunningWatcherOnly) {
  App& app = make(settings::settings_default());
  watch_session_started(app);  // nobody to tell
  watch_start(app);
  watch_session_started(app);
  watch_session_ended(app);
  EXPECT_EQ(watcher(0).commands.try_recv(), WatchCommand::Begin);
  EXPECT_EQ(watcher(0).commands.try_recv(), WatchCommand::Demote);
  EXPECT_FALSE(watcher(0).commands.try_recv());
}

TEST_F(WatchSlotTest, TheFollowerStartsOnSpeechAndMarksInputProblemsForTheTray) {
  App& app = make(settings::settings_default());
  watch_start(app);

  ASSERT_TRUE(report(0, {.kind = WatchReportKind::Problem, .text = "no microphone"}));
  ASSERT_TRUE(ui.run_until([&] { return watch_status(app) == WatchStatus::NoInput; }));
  ASSERT_TRUE(report(0, {.kind = WatchReportKind::InputStarted, .text = "mic"}));
  ASSERT_TRUE(ui.run_until([&] { return watch_status(app) == WatchStatus::Waiting; }));

  ASSERT_TRUE(report(0, {.kind = WatchReportKind::SpeechStarted}));
  ASSERT_TRUE(ui.run_until([&] { return starts == 1; }));

  // No engine is present: the silence stops nothing.
  ASSERT_TRUE(report(0, {.kind = WatchReportKind::SpeechEnded}));
  ASSERT_TRUE(report(0, {.kind = WatchReportKind::Failed, .text = "no detector"}));
  ASSERT_TRUE(ui.run_until([&] { return watch_status(app) == WatchStatus::NoInput; }));
  watch_stop(app);
  ui.run_all();
  EXPECT_EQ(stops.load(), 0);
  EXPECT_EQ(starts, 1);
}

TEST_F(WatchSlotTest, TheFollowerEndsWhenTheWatcherCloses) {
  App& app = make(settings::settings_default());
  watch_start(app);
  {
    std::lock_guard lock(mutex);
    watcher_of(0).reports.reset();  // the watcher's thread ended
  }
  watch_stop(app);  // joins a follower that has already returned
  EXPECT_FALSE(watch_running(app));
}

// The follower waits on the program's clock: a turn without reports passes only as that clock moves, and
// the silence the watcher reports after `auto_stop_minutes` ends a session that is present.
TEST_F(WatchSlotTest, TheFollowerTurnsOnTheProgramsClockAndTheSilenceEndsThePresentSession) {
  settings::Settings s = settings::settings_default();
  s.auto_stop_minutes = 1;
  App& app = make(s);
  watch_start(app);
  t.clock.await_waiters(1);  // the follower, in its turn
  t.clock.advance(std::chrono::milliseconds(250));
  t.clock.await_waiters(1);                     // the turn ended with nothing heard, and the next one began
  EXPECT_EQ(watcher(0).config.end_ms, 60000u);  // the silence limit the watcher counts

  testing::HeldHost host(app.state().engine);
  ASSERT_TRUE(report(0, {.kind = WatchReportKind::SpeechEnded}));
  ASSERT_TRUE(ui.run_until([&] { return stops.load() == 1; }));
  EXPECT_EQ(starts, 0);
  watch_stop(app);  // the follower is woken by the watcher's end, not by the clock
  EXPECT_FALSE(watch_running(app));
}

}  // namespace
}  // namespace tavro::app::core
