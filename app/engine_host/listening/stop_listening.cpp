#include "engine_host/listening/stop_listening.h"

#include <nlohmann/json.hpp>

#include "core/app.h"
#include "core/assist_hooks.h"
#include "core/assist_steps.h"
#include "core/engine_slot/engine_actions.h"
#include "core/engine_slot/watch_slot.h"
#include "core/records/process_flags.h"
#include "core/sharing_steps.h"
#include "core/tray/tray.h"
#include "core/window_actions/live_windows.h"
#include "engine_host/trace/trace_log.h"

namespace tavro::app::engine_host {

void stop_listening(app::core::App& app) {
  trace_event({{"kind", "command"}, {"what", "end"}});
  app::core::EngineSlot& engine = app.state().engine;
  if (engine.paused()) {
    const bool was_running = engine.engine_alive() || engine.starting();
    engine.set_paused(false);
    if (was_running) app::core::watch_start(app);
  }
  app::core::watch_session_ended(app);
  app::core::sharing_stop(app);  // the shares end before the engine whose captions they show
  app::core::connection_meeting_end(app);
  app::core::engine_finish(app);
  if (app.windows().exists("captions")) app::core::caption_window_hide(app);
  if (app.windows().exists("room")) {
    (void)app.windows().hide("room");
    // The room's own lines end with the meeting; my speech's end may wait on its run's thread.
    app.tasks().spawn_blocking([&app] { app::core::my_speech_end(app, "room"); });
  }
  if (app::core::one_on_one()) {
    app::core::set_one_on_one(false);
    app::core::switch_mode(app);
  }
  (void)app.emitter().emit_all("engine", {{"kind", "state"}, {"state", "stopped"}});
  app::core::tray_refresh(app);
}

}  // namespace tavro::app::engine_host
