/*
 * Runs one chat request on the in-process worker and turns its outcome into a Generated. The
 * time-outs are picked from the server's warm flag before the call, and a successful answer then
 * sets that flag or feeds its duration back into the time-outs, so each request shapes the limits
 * of later ones.
 */
#include "translate/server/in_process_chat.h"

#include <string>

#include "translate/in_process/in_process_request.h"

namespace tavro::translate {

Generated in_process_chat(ServerHandle& server, std::span<const ChatMessage> messages, std::int32_t max_tokens,
                          const StopTest& should_cancel, const PieceCallback& on_piece) {
  InProcessHandle& worker = *server.worker;
  base::Duration timeout = server.first_request_timeout;
  base::Duration stall = server.first_request_timeout;
  // Read before the request starts, so a request that began cold keeps the long limits even if
  // another one warms the server meanwhile.
  if (server.warm.load()) {
    const RequestTimeouts timeouts = server.timeouts();
    timeout = timeouts.current;
    stall = timeouts.min;
  }
  base::Clock& clock = worker.runtime().clock();
  const base::SteadyTime start = clock.now();
  InProcessOutcome outcome = in_process_request(worker, timeout, stall, messages, max_tokens, should_cancel, on_piece);
  switch (outcome.kind) {
    case InProcessOutcome::Kind::Finished: break;
    case InProcessOutcome::Kind::TimedOut: {
      // The cast drops fractions: a limit of 1500 ms is reported as 1 s.
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
      return std::unexpected(
          TranslationError::request("timeout: no answer in this process within " + std::to_string(seconds) + " s"));
    }
    case InProcessOutcome::Kind::Stuck:
      return std::unexpected(TranslationError::request("timeout: translation in this process stopped answering"));
  }
  // An error or an empty result leaves both the flag and the time-outs as they were.
  if (outcome.result && *outcome.result) {
    // exchange returns the old value, so the first answer sets the flag without adapting. When two
    // first answers race, one of them sets it and the other adapts.
    if (server.warm.exchange(true)) server.adapt_timeouts(clock.now() - start);
  }
  return std::move(outcome.result);
}

}  // namespace tavro::translate
