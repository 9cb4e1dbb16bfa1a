// AudioChunk: a piece of audio on its way from a voice to the output: mono samples at their rate.
// The built-in and Korean voices give 24000 Hz; the output brings every chunk to the device's rate.
#pragma once

#include <cstdint>
#include <vector>

namespace tavro::speech {

struct AudioChunk {
  std::vector<float> samples;  // mono
  std::uint32_t rate = 0;      // Hz
};

}  // namespace tavro::speech
