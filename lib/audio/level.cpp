/*
 * Takes the square root of the mean square; the empty check avoids dividing by zero.
 */
#include "audio/level.h"

#include <cmath>

namespace tavro::audio {

float rms(std::span<const float> samples) {
  if (samples.empty()) return 0.0f;
  double sum = 0.0;
  for (float sample : samples) sum += static_cast<double>(sample) * sample;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

}  // namespace tavro::audio
