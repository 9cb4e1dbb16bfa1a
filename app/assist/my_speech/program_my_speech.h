// The program's runs of my speech. The configuration is the settings' my_speech_config; its memory question is
// model_memory_fit over the App's GPU facts. The live run is my_speech_engine_thread over the assists' own
// session (assist_session_starter); the preview plays the preview's own lines, then waits until it is stopped.
// The read-aloud reader refuses the microphone's
// own device ("same-device") and is otherwise not there yet ("unavailable"). With the test seams,
// TAVRO_TEST_ASSIST_SESSION makes every run replay its script ("assist/my_speech/scripted_my_speech.h") over an
// empty configuration.
//
//   assist::my_speech_hooks_add(options.assist, assist::program_my_speech_runs(&os::preview_my_scripted_lines));
#pragma once

#include "assist/my_speech/my_speech_runs.h"
#include "assist/scripted_lines.h"

namespace tavro::app::assist {

// program_my_speech_runs: the runs above, the preview playing `preview_lines` (none: it plays nothing).
MySpeechRuns program_my_speech_runs(PreviewLines preview_lines);

}  // namespace tavro::app::assist
