// The bodies of a speak-to-type run, each on a thread of its own: the live run over a session of its own and
// the preview's scripted lines. Both talk to the worker only through the run's sender, and both end with
// SessionEnded of the run's generation; a worker that has gone drops what they send.
//
//   speak_to_type_engine_thread(app.clock(), starter, std::move(config), run);
#pragma once

#include <vector>

#include "assist/scripted_lines.h"
#include "assist/speak_to_type/speak_to_type_runs.h"
#include "base/clock.h"
#include "engine_host/listening/session_handle.h"

namespace tavro::app::assist {

// speak_to_type_engine_thread: starts the session of `config` (in the run's tone) through `start` and puts its
// Controls into the run's slot; every 100 ms at most it looks at the stop flag, and each event that
// assist_event_record keeps goes to the worker as an EngineRecord. The stop flag or the session's own end
// empties the slot, drops the session and sends SessionEnded. A session that does not start sends one
// "failed" state record with the start's error first.
void speak_to_type_engine_thread(base::Clock& clock, const engine_host::SessionStarter& start,
                                 engine::SessionConfig config, SpeakToTypeRun run);

// speak_to_type_preview_thread: `lines` as EngineRecord messages at their delays (scripted_lines_play), then
// SessionEnded once the stop flag is raised; the Controls slot stays empty.
void speak_to_type_preview_thread(base::Clock& clock, const std::vector<ScriptedLine>& lines, SpeakToTypeRun run);

}  // namespace tavro::app::assist
