#include "engine_host/listening/pause_listening.h"

#include <nlohmann/json.hpp>

#include "core/app.h"
#include "core/engine_slot/watch_slot.h"
#include "core/state/capture_share.h"
#include "core/tray/tray.h"
#include "engine/controls.h"
#include "engine_host/payloads/state_payloads.h"
#include "engine_host/trace/trace_log.h"

namespace tavro::app::engine_host {

void pause_listening(app::core::App& app, bool on) {
  app::core::EngineSlot& slot = app.state().engine;
  const app::core::HostCells& cells = slot.cells();
  trace_event({{"kind", "command"}, {"what", on ? "pause" : "resume"}});
  app.state().assist.my_speech.paused->store(on);  // my speech's run follows it even without a meeting
  if (!slot.engine_alive() && cells.pending_restarts->load() == 0) return;

  slot.set_paused(on);
  // Nothing is heard while paused: the capture kept open for a restart goes too (the session lets go of its own
  // view of it as it pauses), and the resume opens the device afresh, with nothing of the pause in it.
  if (on) {
    if (std::optional<app::core::CaptureShare> kept = slot.capture_share().copy())
      app::core::capture_share_clear(*kept);
  }
  const bool held = engine::flag_is_set(cells.connected_hold);
  if (std::optional<engine::Controls> controls = slot.engine_controls()) {
    engine::controls_set_paused(*controls, on || held);
  }
  (void)app.emitter().emit_all("pause-asked", on);
  if (held) {
    const nlohmann::json state = on ? nlohmann::json{{"kind", "state"}, {"state", "paused"}} : state_event_payload();
    (void)app.emitter().emit_all("engine", state);
  }
  if (on) {
    app::core::watch_stop(app);
  } else {
    app::core::watch_start(app);
  }
  app::core::tray_refresh(app);
}

}  // namespace tavro::app::engine_host
