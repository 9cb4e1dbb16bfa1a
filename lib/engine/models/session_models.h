// Loading a session's recognizers for the session loop: the loop's load_recognizers hook and the reload parts
// its failure policy uses, both over the placement plan (engine/models/recognizer_plan.h). A session that also loads
// its translation model uses session_models_loader (engine/models/models_in_order.h) as its hook instead. The session's
// stop flag reaches every recognizer load and the speech server's start, so a session dropped while it loads ends soon.
//
//   SessionLoopOptions options;
//   options.load_recognizers = session_recognizers_loader(PlanServices{.kept = &kept_slot()});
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

// session_recognizers_loader: a hook that waits for recognizer_load_lock (a warm-up preparation may be
// loading), then places and loads with recognizers_fit_gpu, `services.stop` being the session's stop flag.
// The check recognizer, when the configuration names one for the session's language, is the first of the
// set's others. A configuration the plan replaced (the Korean switch, the retry with Whisper) becomes the
// session's. Fails with the plan's error, or load_stopped() when the stop flag rose while waiting or loading
// (whatever loaded is dropped). A warm-up preparation, which holds the lock itself, plans directly instead.
// While it loads, the session holds its claim on the one-Whisper slot (whisper_claim_of).
RecognizersLoader session_recognizers_loader(PlanServices services);

// whisper_fallback_config: for a Nemotron session that kept its Whisper folder, a copy switched to that
// Whisper; none otherwise.
std::optional<SessionConfig> whisper_fallback_config(const SessionConfig& config);

// session_recognizer_reload: the loop's reload parts: load_language_recognizers; the fallback
// whisper_fallback_config; a replan that discards the kept recognizer and plans the set again under
// recognizer_load_lock, its notices going to the session's events and its loads ending on the stop flag.
RecognizerReload session_recognizer_reload(PlanServices services, const RecognitionLinks& links);

}  // namespace tavro::engine
