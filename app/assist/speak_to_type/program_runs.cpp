#include "assist/speak_to_type/program_runs.h"

#include "assist/my_speech/my_speech.h"
#include "core/app.h"
#ifdef TAVRO_TEST_SEAMS
#include "assist/speak_to_type/scripted_run.h"
#endif

namespace tavro::app::assist {

Result<engine::SessionConfig> speak_to_type_translation_setup(core::App& app, const settings::Settings&) {
#ifdef TAVRO_TEST_SEAMS
  if (assist_session_path(app.env())) return engine::SessionConfig{};
#else
  (void)app;
#endif
  return fail(ErrorKind::Unavailable, std::string(kRunsNotBuilt));
}

void speak_to_type_engine_thread(core::App& app, engine::SessionConfig, SpeakToTypeRun run) {
#ifdef TAVRO_TEST_SEAMS
  if (auto script = assist_session_path(app.env())) {
    scripted_run(app.clock(), *script, run);
    return;
  }
#else
  (void)app;
#endif
  run_stopped_end(run);
}

void speak_to_type_preview_thread(core::App&, SpeakToTypeRun run) { run_stopped_end(run); }

void run_stopped_end(SpeakToTypeRun& run) {
  run.stop->wait(false);
  (void)run.sender.send({core::SpeakToTypeMessage::SessionEnded{run.generation}});
}

SpeakToTypeRuns program_speak_to_type_runs() {
  return {
      .setup = &speak_to_type_translation_setup,
      .engine_thread = &speak_to_type_engine_thread,
      .preview_thread = &speak_to_type_preview_thread,
      .memory_fit =
          [](core::App& app, const engine::SessionConfig& config) {
            return engine::model_memory_fit({.gpu = app.gpu()}, config);
          },
      .my_speech_running = [](core::App& app) { return my_speech_running(app); },
  };
}

}  // namespace tavro::app::assist
