// Reading the user's translated lines aloud while my speech runs: starting the reader from the settings in
// force, its "voice" records, and telling it the user's voice changed.
//
//   my_speech_voice_apply(app, runs);      // Read aloud switched, consent given, or a run started
//   my_speech_voice_changed(app);          // the user's voice was deleted
#pragma once

#include <nlohmann/json.hpp>

#include "assist/my_speech/my_speech_runs.h"

namespace tavro::app::assist {

// my_speech_voice_apply: drops the reader, then with `my_speech_speak` off reports {"kind": "voice", "state":
// "off"}; else starts a reader (MySpeechRuns::reader_start) and keeps it, or reports {"kind": "voice", "state":
// "failed", "code": the start's error text}.
void my_speech_voice_apply(core::App& app, const MySpeechRuns& runs);

// my_speech_voice_report: `record` kept as the last voice record and sent as "my-speech" to each taker but
// "meeting". The reader's callback: any thread.
void my_speech_voice_report(core::App& app, const nlohmann::json& record);

// my_speech_voice_changed: a running reader's own voice is withdrawn (read_aloud_revoke): it reads on in the
// standard voice.
void my_speech_voice_changed(core::App& app);

}  // namespace tavro::app::assist
