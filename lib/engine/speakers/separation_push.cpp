/*
 * Hands the stream's step and flush to callers as one vector of samples or one error, never both.
 */
#include "engine/speakers/separation_push.h"

namespace tavro::engine {

separate::SeparateResult<std::vector<float>> separation_push(separate::SeparationStream& stream,
                                                             std::span<const float> block) {
  std::vector<float> out;
  if (auto step = separate::separation_step(stream, block, out); !step) {
    // What the step appended before it failed goes with the local vector.
    separate::separation_stream_reset(stream);
    return std::unexpected(step.error());
  }
  return out;
}

separate::SeparateResult<std::vector<float>> separation_finish(separate::SeparationStream& stream,
                                                               separate::FlushPush push) {
  std::vector<float> out;
  // No reset here: the flush resets the stream on both outcomes.
  if (auto flushed = separate::separation_flush(stream, out, push); !flushed) return std::unexpected(flushed.error());
  return out;
}

}  // namespace tavro::engine
