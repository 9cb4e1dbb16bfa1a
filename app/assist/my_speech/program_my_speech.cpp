#include "assist/my_speech/program_my_speech.h"

#include <utility>

#include "assist/assist_session.h"
#include "assist/my_speech/my_speech_threads.h"
#include "assist/my_speech/read_aloud.h"
#include "core/app.h"
#include "core/program_settings/settings_services.h"
#include "settings/session/session_builders.h"
#include "settings/session/voice.h"
#ifdef TAVRO_TEST_SEAMS
#include "assist/my_speech/scripted_my_speech.h"
#include "assist/speak_to_type/scripted_run.h"
#endif

namespace tavro::app::assist {
namespace {

Result<engine::SessionConfig> program_setup(core::App& app, const settings::Settings& settings) {
#ifdef TAVRO_TEST_SEAMS
  if (assist_session_path(app.env())) return engine::SessionConfig{};  // the script needs no models
#endif
  Result<settings::SessionSetup> setup = settings::my_speech_config(settings, core::program_settings_services(app));
  if (!setup) return std::unexpected(setup.error());
  return std::move(setup->config);
}

void program_run(core::App& app, engine::SessionConfig config, MySpeechRunContext context) {
#ifdef TAVRO_TEST_SEAMS
  if (auto script = assist_session_path(app.env())) {
    scripted_my_speech(app, *script, context);
    return;
  }
#endif
  my_speech_engine_thread(app, assist_session_starter(app), std::move(config), std::move(context));
}

}  // namespace

MySpeechRuns program_my_speech_runs(PreviewLines preview_lines) {
  return {
      .setup = &program_setup,
      .run_thread = &program_run,
      .preview_thread =
          [preview_lines = std::move(preview_lines)](core::App& app, MySpeechRunContext context) {
            my_speech_preview_thread(app, preview_lines ? preview_lines() : std::vector<ScriptedLine>{},
                                     std::move(context));
          },
      .memory_fit =
          [](core::App& app, const engine::SessionConfig& config) {
            return engine::model_memory_fit({.gpu = app.gpu()}, config);
          },
      .reader_start = &program_read_aloud_start,
  };
}

}  // namespace tavro::app::assist
