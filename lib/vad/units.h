// The units the voice-activity code counts in: 16 kHz mono samples, 512-sample (32 ms) frames.
//
//   std::uint64_t pad = tavro::vad::samples_from_ms(100);   // 1600 samples
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavro::vad {

inline constexpr std::uint32_t kSampleRate = 16000;
inline constexpr std::uint64_t kSamplesPerMs = kSampleRate / 1000;
inline constexpr std::size_t kFrameSamples = 512;  // what the detector takes per push
inline constexpr std::uint32_t kFrameMs = 32;

// samples_from_ms: `ms` milliseconds as a sample count at 16 kHz.
constexpr std::uint64_t samples_from_ms(std::uint64_t ms) { return ms * kSamplesPerMs; }

}  // namespace tavro::vad
