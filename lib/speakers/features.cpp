/*
 * Turns samples into a matrix of log-mel energies, one row of bands per frame, with each band
 * normalised over the whole stretch. fbank_log_mel cuts the frames and sends each through
 * frame_bands, which filters, windows, transforms and sums it into bands; fbank_normalize then
 * needs all the frames at once. The window, twiddles and mel filters are shared tables, built on
 * first use and only read afterwards.
 */
#include "speakers/features.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavro::speakers {
namespace {

constexpr float kPreEmphasis = 0.97f;
constexpr float kMelStep = 0.5493775f;  // mel(7,600 Hz) / 81: 82 points from 0 to 7,600 Hz
// The distance between two FFT bins: 16,000 Hz / 512.
constexpr float kBinHz = 31.25f;

// The Slaney mel scale, in single precision as the filters are defined.
float mel_to_hz(float mel) {
  // Linear up to mel 15 and exponential above; both branches give 1,000 Hz at 15, so the scale has
  // no jump.
  if (mel <= 15.0f) return mel * 66.666664f;
  return 1000.0f * std::exp((mel - 15.0f) * 0.06875178f);
}

FbankTables build_tables() {
  FbankTables tables;
  for (std::size_t n = 0; n < kFrameLength; ++n) {
    // The periodic Hann window: dividing by the length, not length - 1, makes the first weight 0
    // but not the last.
    tables.window[n] = static_cast<float>(
        0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(n) / static_cast<double>(kFrameLength)));
  }
  for (std::size_t k = 0; k < kFftSize / 2; ++k) {
    const double a = -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(kFftSize);
    tables.twiddles[k] = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
  }
  for (std::size_t band = 0; band < kBands; ++band) {
    const float lower = mel_to_hz(kMelStep * static_cast<float>(band));
    const float centre = mel_to_hz(kMelStep * static_cast<float>(band + 1));
    const float upper = mel_to_hz(kMelStep * static_cast<float>(band + 2));
    // A triangle of this height has area 1, so wide high bands do not outweigh narrow low ones.
    const float area = 2.0f / (upper - lower);
    MelFilter& filter = tables.filters[band];
    for (std::size_t k = 0; k < kPowerBins; ++k) {
      const float f = static_cast<float>(k) * kBinHz;
      // Bins strictly inside the triangle are consecutive, so a start and a list of weights
      // describe the filter. Band 0 spans 0 to about 73.25 Hz: bins 1 (31.25 Hz) and 2 (62.5 Hz)
      // pass, so start is 1 with two weights.
      if (!(lower < f && f < upper)) continue;
      const float rise = f <= centre ? (f - lower) / (centre - lower) : (upper - f) / (upper - centre);
      if (filter.weights.empty()) filter.start = k;
      filter.weights.push_back(rise * area);
    }
  }
  return tables;
}

// The 512-point FFT in place: bit reversal, then radix-2 butterflies with the table's twiddles.
void fft512(std::array<float, kFftSize>& re, std::array<float, kFftSize>& im, const FbankTables& tables) {
  for (std::size_t i = 0; i < kFftSize; ++i) {
    std::size_t r = 0;
    for (std::size_t bit = 0, v = i; bit < 9; ++bit, v >>= 1) r = (r << 1) | (v & 1);
    // Swapping only when i < r handles each pair once; a second swap would undo the first. Index 1
    // trades places with 256.
    if (i < r) {
      std::swap(re[i], re[r]);
      std::swap(im[i], im[r]);
    }
  }
  for (std::size_t span = 2; span <= kFftSize; span *= 2) {
    const std::size_t half = span / 2;
    // The table holds steps of 1/512 turn; the stride picks those this stage needs. For span 8 it
    // is 64, so j = 0 to 3 reads entries 0, 64, 128 and 192.
    const std::size_t stride = kFftSize / span;
    for (std::size_t block = 0; block < kFftSize; block += span) {
      for (std::size_t j = 0; j < half; ++j) {
        const std::complex<float> w = tables.twiddles[j * stride];
        const std::size_t a = block + j;
        const std::size_t b = a + half;
        const float tr = re[b] * w.real() - im[b] * w.imag();
        const float ti = re[b] * w.imag() + im[b] * w.real();
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] += tr;
        im[a] += ti;
      }
    }
  }
}

void frame_bands(std::span<const float> frame, const FbankTables& tables, float* out) {
  std::array<float, kFftSize> re{};
  std::array<float, kFftSize> im{};
  std::copy(frame.begin(), frame.end(), re.begin());
  // Runs backwards so that re[i - 1] is still the raw sample when it is used. The first sample has
  // no predecessor and stands in for its own, which leaves 3% of it.
  for (std::size_t i = kFrameLength - 1; i >= 1; --i) re[i] -= kPreEmphasis * re[i - 1];
  re[0] -= kPreEmphasis * re[0];
  for (std::size_t i = 0; i < kFrameLength; ++i) re[i] *= tables.window[i];
  fft512(re, im, tables);
  std::array<float, kPowerBins> power;
  for (std::size_t k = 0; k < kPowerBins; ++k) power[k] = re[k] * re[k] + im[k] * im[k];
  for (std::size_t band = 0; band < kBands; ++band) {
    const MelFilter& filter = tables.filters[band];
    // Keeps filter.start + j below kPowerBins; an empty filter sums to 0 and ends at the log
    // floor.
    const std::size_t count = std::min(filter.weights.size(), kPowerBins - std::min(filter.start, kPowerBins));
    float energy = 0.0f;
    for (std::size_t j = 0; j < count; ++j) energy += filter.weights[j] * power[filter.start + j];
    out[band] = std::log(std::max(energy, kLogFloor));
  }
}

}  // namespace

const FbankTables& fbank_tables() {
  static const FbankTables tables = build_tables();
  return tables;
}

std::size_t fbank_frame_count(std::size_t samples) {
  // The length test comes first because the unsigned subtraction would wrap. Samples after the
  // last full frame are dropped.
  return samples < kFrameLength ? 0 : (samples - kFrameLength) / kFrameHop + 1;
}

FeatureMatrix fbank_log_mel(std::span<const float> samples) {
  FeatureMatrix features;
  features.frames = fbank_frame_count(samples.size());
  features.values.resize(features.frames * kBands);
  const FbankTables& tables = fbank_tables();
  for (std::size_t t = 0; t < features.frames; ++t) {
    frame_bands(samples.subspan(t * kFrameHop, kFrameLength), tables, features.values.data() + t * kBands);
  }
  return features;
}

void fbank_normalize(FeatureMatrix& features) {
  if (features.frames == 0) return;
  const double count = static_cast<double>(features.frames);
  for (std::size_t band = 0; band < kBands; ++band) {
    double sum = 0.0;
    for (std::size_t t = 0; t < features.frames; ++t) sum += features.values[t * kBands + band];
    const double mean = sum / count;
    double squares = 0.0;
    for (std::size_t t = 0; t < features.frames; ++t) {
      const double d = features.values[t * kBands + band] - mean;
      squares += d * d;
    }
    // Deviation over count, not count - 1, so one frame is allowed. A band of 1 and 3 has mean 2
    // and deviation 1 and becomes about -1 and 1; for a constant band the guard prevents a
    // division by zero.
    const float scale = 1.0f / (static_cast<float>(std::sqrt(squares / count)) + kNormGuard);
    const float m = static_cast<float>(mean);
    for (std::size_t t = 0; t < features.frames; ++t) {
      float& value = features.values[t * kBands + band];
      value = (value - m) * scale;
    }
  }
}

FeatureMatrix fbank_features(std::span<const float> samples) {
  FeatureMatrix features = fbank_log_mel(samples);
  fbank_normalize(features);
  return features;
}

}  // namespace tavro::speakers
