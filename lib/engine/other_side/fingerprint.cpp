#include "engine/other_side/fingerprint.h"

#include <bit>

namespace tavro::engine {

AudioFingerprint audio_fingerprint(std::span<const float> samples) {
  constexpr std::uint64_t kOffset = 14695981039346656037ull;
  constexpr std::uint64_t kPrime = 1099511628211ull;
  std::uint64_t hash = kOffset;
  for (const float sample : samples) {
    std::uint32_t bits = std::bit_cast<std::uint32_t>(sample);
    for (int byte = 0; byte < 4; ++byte) {
      hash = (hash ^ (bits & 0xffu)) * kPrime;
      bits >>= 8;
    }
  }
  return AudioFingerprint{.count = samples.size(), .hash = hash};
}

}  // namespace tavro::engine
