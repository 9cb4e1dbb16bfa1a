// The fingerprint of a stretch of audio: ties a check's verdict to the exact audio it heard, so that a
// result is reused only for the same samples. Two stretches are the same audio when they have the same
// number of samples and the same hash of every sample's bit pattern (never compared as floating point, so
// -0.0 and 0.0 differ and a NaN equals itself).
//
//   if (audio_fingerprint(samples) == pending.fingerprint) reuse(pending);
#pragma once

#include <cstdint>
#include <span>

namespace tavro::engine {

struct AudioFingerprint {
  std::uint64_t count = 0;
  std::uint64_t hash = 0;  // FNV-1a over the bit patterns of all samples, in order
  friend bool operator==(const AudioFingerprint&, const AudioFingerprint&) = default;
};

AudioFingerprint audio_fingerprint(std::span<const float> samples);

}  // namespace tavro::engine
