// The program's speak-to-type runs: the configuration of speak_to_type_translation_setup over the program's
// settings services, the live run of speak_to_type_engine_thread over the assists' own session
// (assist_session_starter), and the preview's thread, which has no scripted lines of its own yet (its run stays
// silent until it is stopped). With the test seams, TAVRO_TEST_ASSIST_SESSION makes every live run replay its
// script over an empty configuration ("assist/speak_to_type/scripted_run.h").
//
//   SpeakToTypeRuns runs = program_speak_to_type_runs();
#pragma once

#include "assist/speak_to_type/speak_to_type_runs.h"

namespace tavro::app::assist {

// run_stopped_end: waits until the run's stop flag is raised, then sends its SessionEnded (a worker that has
// gone drops it).
void run_stopped_end(SpeakToTypeRun& run);

// program_speak_to_type_runs: the bodies above, model_memory_fit over the App's GPU facts, and my speech's
// my_speech_running.
SpeakToTypeRuns program_speak_to_type_runs();

}  // namespace tavro::app::assist
