#include "core/engine_slot/watch_slot.h"

#include <chrono>
#include <utility>

#include "base/log.h"
#include "core/app.h"
#include "core/engine_slot/engine_actions.h"
#include "core/fatal.h"
#include "core/sharing_steps.h"
#include "core/tray/tray.h"

namespace tavro::app::core {
namespace {

// The follower's turn: how long it waits for a report, on the program's clock, before it looks at its stop
// flag again.
constexpr auto kFollowTurn = std::chrono::milliseconds(250);

}  // namespace

void watch_start(App& app) {
  AppState& state = app.state();
  WatchSlot& slot = state.watch;
  const settings::Settings copy = state.settings_in_force();
  const std::optional<std::uint8_t> previous = slot.state();
  watch_stop(app);

  EngineSlot& engine = state.engine;
  if (engine.paused() && (engine.engine_alive() || engine.cells().pending_restarts->load() > 0)) return;

  // No watcher starts while the nearby share runs. Nor while the phones server does: the session then reads
  // the phones' one shared buffer, and a watcher reading it too would take blocks the session never hears.
  if (copy.auto_listen && app.derived().setup_done(copy) && !nearby_running(app) && !phones_running(app)) {
    auto built = app.derived().session_config_build(app, copy);
    if (!built) {
      engine::store_flag(slot.no_input, true);
    } else if (app.watch_spawn()) {
      const std::uint8_t mode = engine.engine_alive() ? 1 : previous == 2 ? 2 : 0;
      auto watch = app.watch_spawn()(app, built->setup.config.audio_source,
                                     engine::watch_segmenter_config(copy.auto_stop_minutes), mode);
      if (!watch) {
        base::log_line("auto-listen", watch.error().message);
        fatal("failed to spawn thread");
      }
      RunningWatch running{.commands = watch->commands,
                           .stop = engine::make_flag(false),
                           .watcher_stop = watch->stop,
                           .reader = engine::watch_reader(*watch)};
      engine::store_flag(slot.no_input, false);
      auto follower = base::spawn_thread(
          {.name = "tavro-watch-follow"},
          [&app, watch = std::make_shared<engine::Watch>(std::move(*watch)), stop = running.stop,
           no_input = slot.no_input]() mutable { auto_listen_follow(app, std::move(*watch), stop, no_input); });
      if (!follower) fatal("failed to spawn thread");
      running.follower = std::move(*follower);
      watcher_end(slot.put(std::move(running)));
    }
  }
  tray_refresh(app);
}

void watch_stop(App& app) {
  WatchSlot& slot = app.state().watch;
  watcher_end(slot.take());
  engine::store_flag(slot.no_input, false);
}

void watch_session_started(App& app) { app.state().watch.begin(); }

void watch_session_ended(App& app) { app.state().watch.demote(); }

bool watch_running(App& app) { return app.state().watch.running(); }

void auto_listen_follow(App& app, engine::Watch watch, const engine::SharedFlag& stop,
                        const engine::SharedFlag& no_input) {
  std::uint8_t last_state = engine::watch_state(watch);
  bool last_mark = engine::flag_is_set(no_input);
  while (!engine::flag_is_set(stop)) {
    auto report = watch.reports.recv_for(kFollowTurn, app.clock());
    if (!report && report.error() == base::RecvError::Closed) break;
    if (report) {
      switch (report->kind) {
        case engine::WatchReportKind::InputStarted: engine::store_flag(no_input, false); break;
        case engine::WatchReportKind::Problem:
        case engine::WatchReportKind::Failed: engine::store_flag(no_input, true); break;
        case engine::WatchReportKind::SpeechStarted:
          if (!app.state().engine.engine_alive()) start_session(app);
          break;
        case engine::WatchReportKind::SpeechEnded:
          if (app.state().engine.engine_present() && app.stop_listening()) {
            app.post_to_ui([&app] { app.stop_listening()(app); });
          }
          break;
      }
    }
    const std::uint8_t now_state = engine::watch_state(watch);
    const bool now_mark = engine::flag_is_set(no_input);
    if (now_state != last_state || now_mark != last_mark) {
      last_state = now_state;
      last_mark = now_mark;
      app.post_to_ui([&app] { tray_refresh(app); });
    }
  }
}

}  // namespace tavro::app::core
