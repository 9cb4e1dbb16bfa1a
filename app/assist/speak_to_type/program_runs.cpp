#include "assist/speak_to_type/program_runs.h"

#include <utility>

#include "assist/assist_session.h"
#include "assist/my_speech/my_speech.h"
#include "assist/speak_to_type/speak_to_type_setup.h"
#include "assist/speak_to_type/speak_to_type_threads.h"
#include "core/app.h"
#include "core/program_settings/settings_services.h"
#ifdef TAVRO_TEST_SEAMS
#include "assist/speak_to_type/scripted_run.h"
#endif

namespace tavro::app::assist {
namespace {

Result<engine::SessionConfig> program_setup(core::App& app, const settings::Settings& settings) {
#ifdef TAVRO_TEST_SEAMS
  if (assist_session_path(app.env())) return engine::SessionConfig{};  // the script needs no models
#endif
  return speak_to_type_translation_setup(settings, core::program_settings_services(app));
}

void program_engine_thread(core::App& app, engine::SessionConfig config, SpeakToTypeRun run) {
#ifdef TAVRO_TEST_SEAMS
  if (auto script = assist_session_path(app.env())) {
    scripted_run(app.clock(), *script, run);
    return;
  }
#endif
  speak_to_type_engine_thread(app.clock(), assist_session_starter(app), std::move(config), std::move(run));
}

}  // namespace

SpeakToTypeRuns program_speak_to_type_runs(PreviewLines preview_lines) {
  return {
      .setup = &program_setup,
      .engine_thread = &program_engine_thread,
      .preview_thread =
          [preview_lines = std::move(preview_lines)](core::App& app, SpeakToTypeRun run) {
            speak_to_type_preview_thread(app.clock(), preview_lines ? preview_lines() : std::vector<ScriptedLine>{},
                                         std::move(run));
          },
      .memory_fit =
          [](core::App& app, const engine::SessionConfig& config) {
            return engine::model_memory_fit({.gpu = app.gpu()}, config);
          },
      .my_speech_running = [](core::App& app) { return my_speech_running(app); },
  };
}

}  // namespace tavro::app::assist
