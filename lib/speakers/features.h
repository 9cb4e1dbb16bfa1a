// The filterbank features the speaker-embedding model reads, computed by the program itself with fixed
// constants: frames of 400 samples every 160 (25 ms every 10 ms at 16 kHz), pre-emphasis 0.97 within each frame,
// a periodic Hann window, a 512-point FFT, 80 area-normalised Slaney mel bands from 0 to 7,600 Hz, the natural
// logarithm with a floor of 2^-23, then every band normalised over the stretch to zero mean and unit variance.
//
//   tavro::speakers::FeatureMatrix features = tavro::speakers::fbank_features(samples);   // 16 kHz mono
//   for (std::size_t t = 0; t < features.frames; ++t) use(features.frame(t));            // 80 values each
//
// The tables (window, twiddles, filters) are built once per process on first use, by one thread while the
// others wait, and only read afterwards: every function here is safe to call from any thread.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <span>
#include <vector>

namespace tavro::speakers {

inline constexpr std::size_t kFrameLength = 400;
inline constexpr std::size_t kFrameHop = 160;
inline constexpr std::size_t kFftSize = 512;
inline constexpr std::size_t kPowerBins = kFftSize / 2 + 1;  // 257, 31.25 Hz apart
inline constexpr std::size_t kBands = 80;
inline constexpr float kLogFloor = 1.1920929e-7f;  // 2^-23
inline constexpr float kNormGuard = 0.00001f;

// MelFilter: one band's triangle: the weights of bins start, start + 1, ... (possibly none; start is then 0).
struct MelFilter {
  std::size_t start = 0;
  std::vector<float> weights;
};

struct FbankTables {
  std::array<float, kFrameLength> window;                  // periodic Hann, 0.5 − 0.5·cos(2πn/400)
  std::array<std::complex<float>, kFftSize / 2> twiddles;  // (cos a, sin a), a = −2πk/512
  std::array<MelFilter, kBands> filters;                   // lowest band first
};

// fbank_tables: the process's tables, built on the first call. Never freed.
const FbankTables& fbank_tables();

// FeatureMatrix: `frames` rows of 80 band values, row after row (frame-major). frames may be 0.
struct FeatureMatrix {
  std::size_t frames = 0;
  std::vector<float> values;

  std::span<const float> frame(std::size_t t) const { return std::span(values).subspan(t * kBands, kBands); }
};

// fbank_frame_count: (n − 400) / 160 + 1 frames for n samples, 0 below 400; the samples after the last whole
// frame are ignored.
std::size_t fbank_frame_count(std::size_t samples);

// fbank_log_mel: the logarithmic band energies before normalisation; silence gives ln(2^-23) = −15.942385 in
// every band.
FeatureMatrix fbank_log_mel(std::span<const float> samples);

// fbank_normalize: every band over the matrix's frames to (x − mean) / (sqrt(variance) + 0.00001), the variance
// divided by the frame count (a single frame, or a constant band, becomes all 0).
void fbank_normalize(FeatureMatrix& features);

// fbank_features: fbank_log_mel then fbank_normalize; an empty matrix for fewer than 400 samples. Never fails.
FeatureMatrix fbank_features(std::span<const float> samples);

}  // namespace tavro::speakers
