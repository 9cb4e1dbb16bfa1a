/*
 * Makes a ServerHandle for either place a model can run, so callers deal with one type. The opener
 * lookup feeds the decision, and the decision's reason goes on to server_child_start unless a
 * failed start in this process replaces it. Only the paths that end at the server leave the
 * switch; the others return from inside it.
 */
#include "translate/server/server_start.h"

#include <utility>

#include "base/stop_flag.h"
#include "translate/config/server_backend.h"
#include "translate/in_process/in_process_decision.h"
#include "translate/in_process/in_process_handle.h"

namespace tavro::translate {

std::expected<std::shared_ptr<ServerHandle>, TranslationError> server_start(const EngineConfig& config,
                                                                            const base::StopFlag& stop,
                                                                            InProcessRuntime& runtime,
                                                                            base::Clock& clock) {
  const OpenerLookup lookup = runtime.opener_get(config.in_process_only);
  InProcessDecision decision = in_process_decision(config, lookup.state());
  std::optional<InProcessReason> reason = std::move(decision.reason);

  switch (decision.where) {
    case InProcessDecision::Where::CannotRun:
      return std::unexpected(TranslationError::server("this build cannot translate in its own process"));
    case InProcessDecision::Where::Server: break;
    case InProcessDecision::Where::InProcess: {
      // The opener is dereferenced without a check, so the decision may be InProcess only when the
      // lookup holds one.
      auto started = in_process_start(config, *lookup.opener, stop, runtime);
      if (started) {
        auto handle = server_handle_new(nullptr, config, std::string(), std::make_shared<ServerLog>(), std::nullopt,
                                        std::move(started->fallback));
        handle->worker = std::move(started->handle);
        handle->model_name = std::move(started->model_name);
        // The protocol's adapter switch is the server's; in this process the model handles its adapter.
        handle->adapter_loaded = false;
        handle->set_timeouts(request_timeouts_new(config.request_timeout, ggml_backend_scan(config.server_path)));
        return handle;
      }
      // A stopped start returns here even where the server would be allowed, so that a cancelled
      // caller does not get a child launched.
      if (started.error().is_stopped() || config.in_process_only) return std::unexpected(started.error());
      // Replaces the decision's reason, so the handle tells of this failure; the error's display
      // text keeps its own prefix inside the message.
      reason = InProcessReason{"translation in this process failed: " + started.error().display(),
                               config.memory_model.has_value(), EngineStatus::CannotLoad};
      break;
    }
  }
  return server_child_start(config, stop, std::move(reason), clock);
}

}  // namespace tavro::translate
