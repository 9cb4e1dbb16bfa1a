// The one ONNX Runtime environment of the process. Every session of the program is built in it (the session
// builders of "runtime/session_builder.h" fetch it themselves).
//
//   auto env = tavro::runtime::ort_environment();
//   if (!env) return std::unexpected(env.error());
#pragma once

#include <onnxruntime_c_api.h>

#include "base/error.h"

namespace tavro::runtime {

// ort_environment: the shared environment, created on the first call (name "tavro", telemetry events off, no
// custom logger, no global thread pools, logging severity from ORT_LOG) and kept for the life of the process;
// never null. Fails with ONNX Runtime's error when it cannot be created; nothing is kept then, and the next
// call tries again. Thread-safe: concurrent first calls create it once.
[[nodiscard]] Result<OrtEnv*> ort_environment();

// ort_environment_exists: whether the environment has been created (for diagnostics and tests).
bool ort_environment_exists();

// ort_log_severity: the logging severity for a value of ORT_LOG (nullptr: not set). Exactly "verbose", "info",
// "warning" or "fatal" select that severity; anything else is the error level.
OrtLoggingLevel ort_log_severity(const char* value);

}  // namespace tavro::runtime
