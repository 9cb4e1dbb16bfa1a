// The separator the engine keeps per session: the stream, the unseparated input that is mixed back in (a fifth
// of it, so that what the masks remove is not lost entirely), the pace tracker and the enabled flag.
//
//   auto separator = tavro::separate::separator_new(models_folder);
//   if (!separator) return std::unexpected(to_error(separator.error()));
//   std::vector<float> out;
//   if (auto fed = separator_process(*separator, block, out); !fed) log_line("separate",
//   fed.error().display());
//   ...
//   (void)separator_flush(*separator, out);   // at the end: out has as many samples as were fed
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <span>
#include <vector>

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

// separator_process: feeds `block` to the stream and appends each separated sample that came out, plus mix × the
// input sample it belongs to. Fails like separation_step; the stream and the delay line are then reset (what
// they held is lost, and the next output lines up with the next input again).
[[nodiscard]] SeparateResult<void> separator_process(VoiceSeparator& separator, std::span<const float> block,
                                                     std::vector<float>& out);

// separator_flush: the rest of the stream (separation_flush), mixed the same way; afterwards everything
// separator_process and separator_flush appended since the last reset is as long as what was fed. Returns how
// many samples it appended. Fails like separation_flush; the delay line is then cleared.
[[nodiscard]] SeparateResult<std::size_t> separator_flush(VoiceSeparator& separator, std::vector<float>& out);

}  // namespace tavro::separate
