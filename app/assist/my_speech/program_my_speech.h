// The program's runs of my speech. The configuration is the settings' my_speech_config; its memory question is
// model_memory_fit over the App's GPU facts. The live run is my_speech_engine_thread over the assists' own
// session (assist_session_starter); the preview has no scripted lines of its own yet and stays silent until
// it is stopped. The read-aloud reader refuses the microphone's
// own device ("same-device") and is otherwise not there yet ("unavailable"). With the test seams,
// TAVRO_TEST_ASSIST_SESSION makes every run replay its script ("assist/my_speech/scripted_my_speech.h") over an
// empty configuration.
//
//   assist::my_speech_hooks_add(options.assist, assist::program_my_speech_runs());
#pragma once

#include "assist/my_speech/my_speech_runs.h"

namespace tavro::app::assist {

// program_my_speech_runs: the runs above.
MySpeechRuns program_my_speech_runs();

}  // namespace tavro::app::assist
