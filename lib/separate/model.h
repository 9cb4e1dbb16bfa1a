// The mask model "voices.onnx": a file in the folder the engine names (the model catalogue installs it). Its
// inputs are "m0", "m1", "m2" (float [frames, 513], [frames, 1025], [frames, 4097]: scaled magnitudes) and its
// outputs "s0", "s1", "s2" (the masks, the same shapes); see "separate/stream.h".
//
//   auto session = tavro::separate::separation_model_load(models_folder);
//   if (!session) log_line("separate", session.error().display());
#pragma once

#include <filesystem>

#include "runtime/session.h"
#include "separate/error.h"

namespace tavro::separate {

inline constexpr const char* kModelFile = "voices.onnx";

// separation_model_load: a CPU session (cpu_session_builder with two intra-op threads) for folder/"voices.onnx".
// Fails with Message "{path}: not found" (cause NotFound) when the file does not exist, and with Model and ONNX
// Runtime's message when the session cannot be made.
[[nodiscard]] SeparateResult<runtime::Session> separation_model_load(const std::filesystem::path& folder);

}  // namespace tavro::separate
