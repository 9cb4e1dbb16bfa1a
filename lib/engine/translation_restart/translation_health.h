// How the translation worker judges a failed line request, what lines get while the engine restarts, how it
// takes a restart's result, and when it checks the engine's health on its own.
//
//   // a line request failed:
//   auto judged = judge_failed_request(restart, failure, health, stop, line_id, retranslate_later);
//   if (judged.stop) return end_loop();
//   if (judged.restart_reason) start_restart(restart, *judged.restart_reason);   // restart.running is set
//   publish(line, judged.line_text);
//
//   // every turn, while a restart runs:
//   auto taken = take_restart_result(restart, clock.now());
//   if (taken.kind == RestartTaken::Kind::Restored) install(taken.engine);
//   if (auto notice = restart_notice(taken)) (void)events.send(notice_event(*notice));
//
// Everything here runs on the worker thread; only the restart itself runs on its own thread, which hands back
// its one result on a channel polled here without waiting.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/channel.h"
#include "base/clock.h"
#include "engine/notice.h"
#include "engine/services/translation_models.h"
#include "engine/shared_values.h"
#include "engine/translation_restart/restart_slot.h"
#include "engine/translation_restart/translation_restart.h"

namespace tavro::engine {

// The line texts of an engine in trouble.
inline constexpr std::string_view kLineRestartingText = "translation is restarting";
inline constexpr std::string_view kLineUnavailablePrefix = "translation unavailable: ";
inline constexpr std::string_view kNotAnsweringPrefix = "not answering: ";
// kRestartLostText: the failure kept when the restart thread ended without handing back a result.
inline constexpr std::string_view kRestartLostText = "the translation restart ended without a result";

// kKeptErrorRetry: a failure kept this long makes the next plain line start a restart again.
inline constexpr std::chrono::seconds kKeptErrorRetry{60};
// kHealthCheckEvery: the least time between two health checks of an idle worker.
inline constexpr std::chrono::seconds kHealthCheckEvery{5};

// restart_running / failure_kept: whether a restart runs / a failure is kept; engine_healthy: neither.
inline bool restart_running(const RestartSlot& state) { return state.running.has_value(); }
inline bool failure_kept(const RestartSlot& state) { return state.last_failure.has_value(); }
inline bool engine_healthy(const RestartSlot& state) { return !restart_running(state) && !failure_kept(state); }

// request_succeeded: a line request answered: the consecutive-failure count starts again from 0.
void request_succeeded(RestartSlot& state);

// EngineVerdict: what the engine says about itself after a failed request.
struct EngineVerdict {
  enum class Kind {
    Failed,        // the engine is in a failure state: `text` says which
    NotAnswering,  // its request loop does not answer: `text` says how
    Busy,          // it is still working on a request
    NothingFound,  // it looks well
  };
  Kind kind = Kind::NothingFound;
  std::string text;
};

// EngineHealth: what the worker asks the engine after a failed request.
class EngineHealth {
 public:
  virtual ~EngineHealth() = default;

  // verdict: the full check (`full`, after a time-out) or the engine's state alone; none when it cannot say.
  virtual std::optional<EngineVerdict> verdict(bool full) = 0;
  // grow_request_timeout: doubles the engine's request time-out up to its maximum; false when it was there.
  virtual bool grow_request_timeout() = 0;
};

// FailedRequest: a line request that failed: its error's display text, and whether it was a time-out.
struct FailedRequest {
  std::string error;
  bool timed_out = false;
};

// FailureJudgement: what to do with the line whose request failed.
struct FailureJudgement {
  bool stop = false;                          // the session stops: abandon the line and end the loop
  std::optional<std::string> restart_reason;  // start a restart with this reason
  std::string line_text;                      // the line's result text
};

// judge_failed_request: while a restart runs or a failure is kept, the line text is "translation is
// restarting: {error}" and nothing else happens. Otherwise the engine's verdict decides: a failure state
// restarts with its text; a request loop that does not answer restarts with "not answering: {text}" on the
// second consecutive failure; a time-out while busy, or a time-out with nothing found while the time-out can
// still grow, grows it and starts the count again; anything else restarts with "not answering: {error}" on
// the second consecutive failure and only counts the first. A restart pushes `line_id` on
// `retranslate_later` and gives the text "translation is restarting: {error}"; no restart gives the error's
// text. `stop` is looked at before and after asking the engine.
FailureJudgement judge_failed_request(RestartSlot& state, const FailedRequest& failure, EngineHealth& health,
                                      const SharedFlag& stop, std::uint64_t line_id,
                                      std::vector<std::uint64_t>& retranslate_later);

// restart_begun: the restart thread was started with `result` as its result channel.
void restart_begun(RestartSlot& state, base::Receiver<EngineLoad> result);

// unhealthy_line_text: the text a line that goes to the device gets instead of a request: "translation is
// restarting" while a restart runs, "translation unavailable: {kept}" while a failure is kept; none when the
// engine is healthy.
std::optional<std::string> unhealthy_line_text(const RestartSlot& state);

// kept_error_retry_due: a failure has been kept for 60 s or more at `now`, no restart runs, and the failure's
// kind is one a restart may cure (not Unsupported or InvalidInput, which fail again with the same
// configuration): the next plain line (to the device or to the cloud) starts a restart again, with the kept
// text as its reason.
bool kept_error_retry_due(const RestartSlot& state, base::SteadyTime now);

// RestartTaken: what polling the restart's result found.
struct RestartTaken {
  enum class Kind {
    None,         // no restart runs, or it has not answered yet
    Restored,     // `engine` is the rebuilt engine part
    Unavailable,  // the restart failed with `error`, or its thread ended without a result
    Cancelled,    // the session stopped during the restart
  };
  Kind kind = Kind::None;
  RunningModelRef engine;
  std::string error;
};

// take_restart_result: polls the running restart without waiting. Restored: the state becomes idle, the kept
// failure is dropped and the count is 0. Unavailable: idle, and the failure is kept with `now` and its kind —
// also when the result channel closed without a result (the thread died), which keeps kRestartLostText. Cancelled:
// idle. None while the restart has not answered, and when no restart runs; the state then is unchanged.
RestartTaken take_restart_result(RestartSlot& state, base::SteadyTime now);

// restart_notice: TranslationRestored for Restored, TranslationUnavailable {error} for Unavailable, none
// otherwise.
std::optional<Notice> restart_notice(const RestartTaken& taken);

// health_check_due: at least 5 s have passed since `last` (the translator's ready instant or the last check)
// and the engine is healthy; the caller then sets `last` to now and asks the engine's state, and a failure
// state starts a restart with its text.
bool health_check_due(const RestartSlot& state, base::SteadyTime last, base::SteadyTime now);

}  // namespace tavro::engine
