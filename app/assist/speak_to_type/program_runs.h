// The program's speak-to-type runs. The live run's configuration and thread wait for the sessions of the user's
// own speech: until they are built a start fails with "models-missing" and the error "not available yet", and
// the preview's scripted lines are not there either (its run stays silent until it is stopped). With the test
// seams, TAVRO_TEST_ASSIST_SESSION makes every live run replay its script ("assist/speak_to_type/scripted_run.h").
//
//   SpeakToTypeRuns runs = program_speak_to_type_runs();
#pragma once

#include "assist/speak_to_type/speak_to_type_runs.h"

namespace tavro::app::assist {

// kRunsNotBuilt: the error a live run's configuration fails with.
inline constexpr std::string_view kRunsNotBuilt = "not available yet";

// speak_to_type_translation_setup: the run's session configuration under `settings`; fails with
// kRunsNotBuilt (with the test seam: an empty configuration).
[[nodiscard]] Result<engine::SessionConfig> speak_to_type_translation_setup(core::App& app,
                                                                            const settings::Settings& settings);

// speak_to_type_engine_thread: a live run's body: waits for its stop flag, then sends SessionEnded (with the test
// seam: the script's records first).
void speak_to_type_engine_thread(core::App& app, engine::SessionConfig config, SpeakToTypeRun run);

// speak_to_type_preview_thread: the preview's run: waits for its stop flag, then sends SessionEnded.
void speak_to_type_preview_thread(core::App& app, SpeakToTypeRun run);

// run_stopped_end: waits until the run's stop flag is raised, then sends its SessionEnded (a worker that has
// gone drops it).
void run_stopped_end(SpeakToTypeRun& run);

// program_speak_to_type_runs: the bodies above, model_memory_fit over the App's GPU facts, and my speech's
// my_speech_running.
SpeakToTypeRuns program_speak_to_type_runs();

}  // namespace tavro::app::assist
