// Loading a session's recognizers for the session loop: the reload parts its failure policy uses over the
// placement plan (engine/models/recognizer_plan.h), and the wait for the load lock that the loop's
// load_recognizers hook (session_models_loader, engine/models/models_in_order.h) takes. The session's stop flag
// reaches every recognizer load and the speech server's start, so a session dropped while it loads ends soon.
//
//   SessionLoopOptions options;
//   options.load_recognizers = session_models_loader({.plan = {.kept = &kept_slot()}});
//   options.reload_for = [](RecognitionLinks& links) {
//     return session_recognizer_reload(PlanServices{.kept = &kept_slot()}, links);
//   };
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "base/stop_flag.h"
#include "engine/models/recognizer_plan.h"
#include "engine/models/recognizer_recovery.h"
#include "engine/services/recognizer_set.h"
#include "engine/services/session_loop.h"
#include "engine/session_config.h"

namespace tavro::engine {

using RecognizersLoader = std::function<Result<RecognizerSet>(SessionConfig&, RecognitionLinks&)>;

// The text of a load ended by the session's stop flag; the session does not report it.
inline constexpr std::string_view kLoadStopped = "stopped";

// load_stopped: the error of a load ended by the session's stop flag: Cancelled, kLoadStopped.
inline Error load_stopped() { return Error{ErrorKind::Cancelled, std::string(kLoadStopped)}; }

// lock_unless_stopped: recognizer_load_lock, waited for while a warm-up preparation holds it; none when
// `stop` (may be null) rose first.
std::optional<std::unique_lock<std::mutex>> lock_unless_stopped(const base::StopFlag* stop);

// whisper_fallback_config: for a Nemotron session that kept its Whisper folder, a copy switched to that
// Whisper; none otherwise.
std::optional<SessionConfig> whisper_fallback_config(const SessionConfig& config);

// session_recognizer_reload: the loop's reload parts: load_language_recognizers; the fallback
// whisper_fallback_config; a replan that discards the kept recognizer and plans the set again under
// recognizer_load_lock, its notices going to the session's events and its loads ending on the stop flag.
RecognizerReload session_recognizer_reload(PlanServices services, const RecognitionLinks& links);

}  // namespace tavro::engine
