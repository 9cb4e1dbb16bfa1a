// The separator the engine keeps per session: the stream, the unseparated input that is mixed back in (a fifth
// of it, so that what the masks remove is not lost entirely), the pace tracker and the enabled flag.
//
//   auto separator = tavro::separate::separator_new(models_folder);
//   if (!separator) return std::unexpected(to_error(separator.error()));
//   // the engine streams through separator->stream and mixes separator->mix of the delayed input back in
#pragma once

#include <deque>
#include <filesystem>

#include "separate/error.h"
#include "separate/pace.h"
#include "separate/stream.h"

namespace tavro::separate {

inline constexpr float kDefaultMix = 0.2f;

struct VoiceSeparator {
  SeparationStream stream;
  std::deque<float> delay;  // input samples whose separated samples have not come out yet, oldest first
  PaceTracker pace;
  float mix = kDefaultMix;
  bool enabled = true;  // the engine clears it when separation_keeps_up answers false
};

// separator_new: loads folder/"voices.onnx" (separation_model_load) and makes a stream with kLayout, an empty
// delay line, a zero pace tracker, mix 0.2, enabled. Fails like separation_model_load and separation_stream_new.
[[nodiscard]] SeparateResult<VoiceSeparator> separator_new(const std::filesystem::path& folder);

}  // namespace tavro::separate
