// The scripted speak-to-type run of the tests (built only with the test seams): TAVRO_TEST_ASSIST_SESSION names a
// script in the scripted session's form ("engine_host/scripted/scripted_session.h"); a run replays its timed
// engine events, each in its page form (on_engine_event), as EngineRecord messages at their times on the clock,
// then waits for its stop flag and sends SessionEnded. Window events and command answers are not used. A script
// that does not read gives one "failed" state record with the reader's text as its error.
//
//   if (auto script = assist_session_path(app.env())) scripted_run(app.clock(), *script, run);
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>

#include "assist/speak_to_type/speak_to_type_runs.h"
#include "base/clock.h"
#include "base/files.h"
#include "engine/event.h"

namespace tavro::app::assist {

// assist_session_path: the value of TAVRO_TEST_ASSIST_SESSION when it is set and not empty.
std::optional<std::filesystem::path> assist_session_path(const base::EnvLookup& env);

// scripted_events: the script's timed engine events handed to `on_event` at their times on the clock (or its
// reader's error to `on_error`), then a wait for the stop flag, looked at every 50 ms.
void scripted_events(base::Clock& clock, const std::filesystem::path& path, const std::atomic<bool>& stop,
                     const std::function<void(const engine::Event&)>& on_event,
                     const std::function<void(const std::string&)>& on_error);

// scripted_run: the run's body over the script at `path` (see above); it looks at the stop flag every 50 ms.
void scripted_run(base::Clock& clock, const std::filesystem::path& path, SpeakToTypeRun& run);

}  // namespace tavro::app::assist
