// The program's speak-to-type runs: the configuration of speak_to_type_translation_setup over the program's
// settings services, the live run of speak_to_type_engine_thread over the assists' own session
// (assist_session_starter), and the preview's thread, which plays the preview's own lines. With the test seams,
// TAVRO_TEST_ASSIST_SESSION makes every live run replay its script over an empty configuration
// ("assist/speak_to_type/scripted_run.h").
//
//   SpeakToTypeRuns runs = program_speak_to_type_runs(&os::preview_my_scripted_lines);
#pragma once

#include "assist/scripted_lines.h"
#include "assist/speak_to_type/speak_to_type_runs.h"

namespace tavro::app::assist {

// program_speak_to_type_runs: the bodies above, the preview playing `preview_lines` (none: it plays nothing and
// waits for its stop), model_memory_fit over the App's GPU facts, and my speech's my_speech_running.
SpeakToTypeRuns program_speak_to_type_runs(PreviewLines preview_lines);

}  // namespace tavro::app::assist
