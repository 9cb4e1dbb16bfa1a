/*
 * Turns failed line requests and restart results into changes of one RestartSlot, which these
 * functions share without a lock. A failure is put to the engine only while the slot is healthy;
 * the caller then starts the restart and hands its channel to restart_begun, and
 * take_restart_result polls that channel until it yields an outcome. A kept failure holds the slot
 * unhealthy after the channel is gone, and here only a Restored outcome clears it.
 */
#include "engine/translation_restart/translation_health.h"

#include <utility>
#include <variant>

namespace tavro::engine {
namespace {

std::string restarting_with(std::string_view error) {
  std::string text(kLineRestartingText);
  text += ": ";
  text += error;
  return text;
}

// A null flag counts as not raised, so the pointer is tested before it is read.
bool stopping(const SharedFlag& stop) { return stop && stop->load(); }

// The second consecutive failure without a clear verdict restarts; the first is only counted.
std::optional<std::string> count_or_restart(RestartSlot& state, std::string_view why) {
  // The count is not raised here: it stays at 1 through the restart, and a Restored result or an
  // answered request sets it back to 0.
  if (state.unanswered > 0) return std::string(kNotAnsweringPrefix) + std::string(why);
  ++state.unanswered;
  return std::nullopt;
}

}  // namespace

void request_succeeded(RestartSlot& state) { state.unanswered = 0; }

FailureJudgement judge_failed_request(RestartSlot& state, const FailedRequest& failure, EngineHealth& health,
                                      const SharedFlag& stop, std::uint64_t line_id,
                                      std::vector<std::uint64_t>& retranslate_later) {
  // This comes before the engine is asked, so a running restart or a kept failure cannot lead to a
  // second restart. The line is not queued for retranslation on this path.
  if (!engine_healthy(state)) return {.line_text = restarting_with(failure.error)};
  if (stopping(stop)) return {.stop = true};
  // An engine that cannot say is treated as NothingFound, the default kind, so the failure still
  // counts.
  const auto verdict = health.verdict(failure.timed_out).value_or(EngineVerdict{});
  // The stop may rise while the engine is asked; looking again here keeps such a failure from
  // being counted or starting a restart.
  if (stopping(stop)) return {.stop = true};

  std::optional<std::string> reason;
  switch (verdict.kind) {
    case EngineVerdict::Kind::Failed: reason = verdict.text; break;
    case EngineVerdict::Kind::NotAnswering: reason = count_or_restart(state, verdict.text); break;
    case EngineVerdict::Kind::Busy:
      if (failure.timed_out) {
        // A slow answer, not a dead engine: give the next requests longer.
        (void)health.grow_request_timeout();
        // The count is cleared even when the time-out could not grow, unlike under NothingFound,
        // where a time-out at the maximum is counted.
        state.unanswered = 0;
        break;
      }
      reason = count_or_restart(state, failure.error);
      break;
    case EngineVerdict::Kind::NothingFound:
      // The time-out flag is tested first, so that other failures do not grow the time-out as a
      // side effect.
      if (failure.timed_out && health.grow_request_timeout()) {
        state.unanswered = 0;
        break;
      }
      reason = count_or_restart(state, failure.error);
      break;
  }
  if (!reason) return {.line_text = failure.error};
  retranslate_later.push_back(line_id);
  return {.restart_reason = std::move(reason), .line_text = restarting_with(failure.error)};
}

void restart_begun(RestartSlot& state, base::Receiver<EngineLoad> result) { state.running = std::move(result); }

std::optional<std::string> unhealthy_line_text(const RestartSlot& state) {
  if (restart_running(state)) return std::string(kLineRestartingText);
  if (state.last_failure) return std::string(kLineUnavailablePrefix) + state.last_failure->error;
  return std::nullopt;
}

bool kept_error_retry_due(const RestartSlot& state, base::SteadyTime now) {
  if (restart_running(state) || !state.last_failure) return false;
  const ErrorKind kind = state.last_failure->kind;
  if (kind == ErrorKind::Unsupported || kind == ErrorKind::InvalidInput) return false;
  return now - state.last_failure->at >= kKeptErrorRetry;
}

RestartTaken take_restart_result(RestartSlot& state, base::SteadyTime now) {
  if (!state.running) return {};
  auto result = state.running->try_recv();
  // Only Empty means that the restart is still working; another receive error goes on to the
  // lost-restart branch below.
  if (!result && result.error() == base::RecvError::Empty) return {};
  // The slot goes idle before the outcome is examined, so each return below leaves no restart
  // running.
  state.running.reset();

  if (!result) {
    // The restart thread ended without a word: the engine is as broken as before, and the user must hear so.
    state.last_failure = RestartFailure{.error = std::string(kRestartLostText), .at = now, .kind = ErrorKind::Internal};
    return {.kind = RestartTaken::Kind::Unavailable, .error = std::string(kRestartLostText)};
  }
  if (auto* loaded = std::get_if<EngineLoad::Loaded>(&result->result)) {
    state.last_failure.reset();
    state.unanswered = 0;
    return {.kind = RestartTaken::Kind::Restored, .engine = std::move(loaded->engine)};
  }
  if (auto* failed = std::get_if<EngineLoad::Failed>(&result->result)) {
    state.last_failure = RestartFailure{.error = failed->error, .at = now, .kind = failed->kind};
    return {.kind = RestartTaken::Kind::Unavailable, .error = failed->error};
  }
  // Cancelled is the one alternative left. An earlier kept failure and the count stay as they
  // were.
  return {.kind = RestartTaken::Kind::Cancelled};
}

std::optional<Notice> restart_notice(const RestartTaken& taken) {
  switch (taken.kind) {
    case RestartTaken::Kind::Restored: return Notice{Notice::TranslationRestored{}};
    case RestartTaken::Kind::Unavailable: return Notice{Notice::TranslationUnavailable{.error = taken.error}};
    case RestartTaken::Kind::None:
    case RestartTaken::Kind::Cancelled: break;
  }
  return std::nullopt;
}

bool health_check_due(const RestartSlot& state, base::SteadyTime last, base::SteadyTime now) {
  return engine_healthy(state) && now - last >= kHealthCheckEvery;
}

}  // namespace tavro::engine
