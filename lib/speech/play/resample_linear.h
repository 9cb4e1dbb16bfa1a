// resample_linear: brings one chunk of mono samples to another rate by straight-line interpolation between
// neighbours, with no filter and nothing carried from one chunk to the next (speech, not music: the cost
// is what matters). `ratio` is the source rate over the target rate: 24000 Hz on a 48000 Hz device is 0.5
// and doubles the samples, the last one repeated.
//
//   std::vector<float> at_48k = resample_linear(chunk.samples, 24000.0 / 48000.0);
#pragma once

#include <span>
#include <vector>

namespace tavro::speech {

// resample_linear: n / ratio samples (truncated); y[i] lies at i * ratio between x[k] and x[k + 1], both
// held at the last sample. Empty when `x` is empty or `ratio` is not a positive finite number.
std::vector<float> resample_linear(std::span<const float> x, double ratio);

}  // namespace tavro::speech
