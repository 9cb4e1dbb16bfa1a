// The scripted run of my speech in the tests (built only with the test seams): TAVRO_TEST_ASSIST_SESSION names a
// script in the scripted session's form ("engine_host/scripted/scripted_session.h"), replayed in place of a live
// session.
//
//   if (auto script = assist_session_path(app.env())) scripted_my_speech(app, *script, context);
#pragma once

#include <filesystem>

#include "assist/my_speech/my_speech_runs.h"

namespace tavro::app::assist {

// scripted_my_speech: the run's body over the script at `path`: each event's assist_event_record published
// with my_speech_publish at its time on the App's clock, then a wait for the stop flag. A script that does not
// read publishes one "failed" state record with the reader's text as its "error".
void scripted_my_speech(core::App& app, const std::filesystem::path& path, const MySpeechRunContext& context);

}  // namespace tavro::app::assist
