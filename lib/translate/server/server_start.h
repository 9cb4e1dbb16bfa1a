// Starting an engine's model where it runs: in this process or as the llama.cpp server child.
//
// in_process_decision chooses from the configuration and what the in-process runtime offers. In this process
// the model is opened through the installed opener; when that fails and the configuration does not insist on
// this process, the server child is started instead, and its handle says why.
//
//   base::StopFlag stop{false};
//   auto server = server_start(config, stop);
//   if (!server) return std::unexpected(server.error());
//   if ((*server)->fallback_reason) log_line("translate", (*server)->fallback_reason->display());
//   auto answer = server_chat(**server, messages, 300);   // to the server, or to the worker in this process
//
// Blocks its caller for the whole start; any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>

#include "base/clock.h"
#include "base/stop_flag.h"
#include "translate/config/engine_config.h"
#include "translate/in_process/in_process.h"
#include "translate/server/server_handle.h"
#include "translate/translation_error.h"

namespace tavro::translate {

// server_start: asks runtime.opener_get(config.in_process_only) and in_process_decision where the model runs.
//  - In this process: in_process_start; the handle has the `worker`, no child, no key or address, the start's
//    model_name and fallback, and time-outs request_timeouts_new(request_timeout, ggml_backend_scan of
//    server_path). A failed start gives Stopped when it was stopped, its error unchanged with
//    in_process_only, and otherwise goes on with the server with the CannotLoad reason "translation in this
//    process failed: {the error's display text}".
//  - Required in this process but impossible: fails with Server "this build cannot translate in its own
//    process".
//  - The server: server_child_start with the decision's reason (its failures as it gives them).
[[nodiscard]] std::expected<std::shared_ptr<ServerHandle>, TranslationError> server_start(
    const EngineConfig& config, const base::StopFlag& stop, InProcessRuntime& runtime = in_process_runtime(),
    base::Clock& clock = base::system_clock());

}  // namespace tavro::translate
