// The loudness of a stretch of samples, as every level in the program measures it.
//
//   const float loud = tavro::audio::rms(block);   // 0 for no samples
#pragma once

#include <span>

namespace tavro::audio {

// rms: the root mean square of `samples`, summed in double precision; 0 for none.
float rms(std::span<const float> samples);

}  // namespace tavro::audio
