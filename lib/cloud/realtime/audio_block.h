// The audio the engine hands a realtime recognition session: mono 16 kHz float samples placed on the session's
// timeline (sample positions at 16 kHz, chosen by the engine).
#pragma once

#include <cstdint>
#include <vector>

namespace tavro::cloud {

// AudioBlock: mono 16 kHz float samples and the session position of the first one.
struct AudioBlock {
  std::uint64_t position = 0;
  std::vector<float> samples;
};

}  // namespace tavro::cloud
