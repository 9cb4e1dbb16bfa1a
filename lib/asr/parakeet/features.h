// The Parakeet front end: the program's own ONNX graph (operator set 17, with STFT) that turns 16 kHz samples
// into the 128-band log-mel features the Parakeet encoders expect, embedded in the program and run on the CPU.
//
// Inputs "waveforms" f32 [B, N] and "waveforms_lens" i64 [B] (valid samples per row; clamped to 0..N). Outputs
// "features" f32 [B, 128, T] with T = N / 160 + 1 and "features_lens" i64 [B] = lens / 160. Per row:
// pre-emphasis (0.97), samples from lens on set to zero, 256 zeros on each side, 512-sample frames every 160
// samples under a symmetric 400-sample Hann window centred in the frame, power, the area-normalised Slaney mel
// bank (0..8 kHz), ln(x + 2^-24), then per band over the valid frames (x - mean) / (sample deviation + 1e-5);
// frames from features_lens on are zero, and so is everything when features_lens is 0 or 1 (too few frames for
// a deviation).
//
//   auto builder = tavro::runtime::cpu_session_builder();
//   auto features = builder->build_from_memory(tavro::asr::parakeet_features_graph());
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tavro::asr {

inline constexpr std::size_t kParakeetMels = 128;
inline constexpr std::size_t kParakeetHop = 160;  // samples per feature frame (10 ms)

// parakeet_features_graph: the embedded model's bytes (static storage).
std::span<const std::uint8_t> parakeet_features_graph();

// parakeet_feature_frames: T, the number of feature frames of `samples` samples.
constexpr std::size_t parakeet_feature_frames(std::size_t samples) { return samples / kParakeetHop + 1; }

}  // namespace tavro::asr
