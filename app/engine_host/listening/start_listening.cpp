#include "engine_host/listening/start_listening.h"

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/app.h"
#include "core/engine_slot/engine_actions.h"
#include "core/engine_slot/watch_slot.h"
#include "core/preview_mode.h"
#include "core/program_settings/modes.h"
#include "core/tray/tray.h"
#include "core/viewing_steps.h"
#include "engine_host/listening/live_start.h"
#include "engine_host/trace/trace_log.h"
#include "settings/derived/readiness.h"
#include "settings/languages/languages.h"
#include "settings/page_settings.h"

namespace tavro::app::engine_host {
namespace {

void engine_event(app::core::App& app, const nlohmann::json& payload) {
  (void)app.emitter().emit_all("engine", payload);  // windows without a page miss it
}

struct MemoryCleared {
  bool was_set = false;
  settings::Settings copy;
};

// language_memory_clear: step 5 under the settings lock.
MemoryCleared language_memory_clear(app::core::AppState& state) {
  const auto lock = state.settings.lock();
  settings::Settings& held = state.settings.held();
  MemoryCleared cleared;
  cleared.was_set = held.viewing_corrected || !held.meeting_pinned.empty() || !held.viewing_heard.empty();
  held.viewing_corrected = false;
  held.meeting_pinned.clear();
  held.viewing_heard.clear();
  if (cleared.was_set && !state.settings_file().backup_pending()) (void)state.settings_file().save(held);
  cleared.copy = held;
  return cleared;
}

}  // namespace

ScreenFlags screen_flags_of(const settings::Settings& settings) {
  const bool viewing = settings.profile == "viewing";
  return {.screen_terms = settings.screen_terms && !viewing,
          .slides = settings.slide_translation && !viewing && settings::captions_translated(settings)};
}

void start_listening(app::core::App& app, const LiveHostBody& body) {
  app::core::started(app);  // a resume asked of a window is answered by this start
  app::core::AppState& state = app.state();
  if (state.engine.engine_alive()) {
    app::core::status_emit(app);
    return;
  }
  if (app::core::file_captions_running(app)) {
    engine_event(app, {{"kind", "notice"}, {"notice", "file-captions-busy"}});
    return;
  }
  if (app::core::preview_enabled(app)) {
    app::core::preview_host_start(app);
    app::core::tray_refresh(app);
    return;
  }
  trace_event({{"kind", "command"}, {"what", "start"}});

  MemoryCleared cleared = language_memory_clear(state);
  if (cleared.was_set) (void)app.emitter().emit_all("settings", settings::page_settings(cleared.copy));
  const settings::Settings& copy = cleared.copy;
  if (copy.accelerator == "cuda") engine_event(app, {{"kind", "notice"}, {"notice", "no-cuda-build"}});

  auto built = app.derived().session_config_build(app, copy);
  if (!built) {
    const nlohmann::json failed = {{"kind", "state"},
                                   {"state", "failed"},
                                   {"code", std::string(settings::missing_models_reason(copy))},
                                   {"error", built.error().message}};
    trace_event(failed);
    engine_event(app, failed);
    return;
  }
  engine_slot_start(app, std::move(built->setup.config),
                    {.extras = std::move(built->setup.extras), .voice = std::move(built->voice)}, screen_flags_of(copy),
                    /*restart=*/false, body);
  app::core::watch_session_started(app);
  app::core::tray_refresh(app);
}

}  // namespace tavro::app::engine_host
