// Whisper's front end: two small ONNX graphs (operator set 17, with STFT) carried in the program that turn
// 16 kHz samples into the log-mel features of a 30 s window, one with 80 mel bands and one with 128 (the
// models whose tokens include "<|yue|>"). They run on the CPU.
//
// Inputs "waveforms" f32 [B, N] and "waveforms_lens" i64 [B] (not used); outputs "features" f32 [B, mels, 3000]
// and "features_lens" i64 [B] (always 3000). Per row: zeros at the end up to 480,000 samples (a longer row is
// cut to its first 480,000), 200 reflected samples at both ends, a short-time Fourier transform of 400-sample
// frames every 160 samples under a periodic Hann window (in 64-bit floats for 80 bands, 32-bit for 128), the
// last frame dropped, power, the Slaney mel bank with Slaney area normalisation (0..8 kHz), log10 of at least
// 1e-10, raised to at least the row's maximum − 8, then (x + 4) / 4.
//
//   auto builder = tavro::runtime::cpu_session_builder();
//   auto features = builder->build_from_memory(tavro::asr::whisper_features_graph(80));
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tavro::asr {

// whisper_features_graph: the embedded graph with 128 bands when `mels` is 128, else the 80-band one (static
// storage).
std::span<const std::uint8_t> whisper_features_graph(std::size_t mels);

}  // namespace tavro::asr
