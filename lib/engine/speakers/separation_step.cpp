/*
 * Sends a chunk through the separation and mixes delayed input into what comes out. Input enters
 * the ring before the push, and each separated sample takes one from the front, so the ring must
 * be emptied whenever the stream is reset.
 */
#include "engine/speakers/separation_step.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "engine/speakers/separation_push.h"

namespace tavro::engine {

Result<std::vector<float>> separate_chunk(separate::VoiceSeparator& separator, std::span<const float> samples,
                                          base::Clock& clock) {
  const auto began = clock.now();
  // A NaN kept here would spoil the output even with a mix of 0, since 0 × NaN is NaN.
  for (float sample : samples) separator.delay.push_back(std::isfinite(sample) ? sample : 0.0f);

  auto step = separation_push(separator.stream, samples);

  const auto audio = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::duration<double>(static_cast<double>(samples.size()) / 16000.0));
  // 8000 samples count as 0.5 s of audio. The flag is only ever cleared here.
  if (!separate::separation_keeps_up(separator.pace, audio, clock.now() - began)) separator.enabled = false;

  if (!step) {
    separator.delay.clear();
    return std::unexpected(separate::to_error(step.error()));
  }
  std::vector<float> out = std::move(*step);
  mix_delayed_input(separator, out);
  return out;
}

void mix_delayed_input(separate::VoiceSeparator& separator, std::span<float> separated) {
  for (float& sample : separated) {
    float input = 0.0f;
    if (!separator.delay.empty()) {
      input = separator.delay.front();
      separator.delay.pop_front();
    }
    sample += separator.mix * input;
  }
}

}  // namespace tavro::engine
