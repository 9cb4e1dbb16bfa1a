/*
 * Counts analysis windows that hold two voices and, on a separate path, splits a signal into a
 * periodic and a residual track. The counting path halves the sample rate, then in each window
 * subtracts the signal one pitch period later and searches what is left for a period of its own.
 * The splitting path stays at the full rate and blends overlapping frames. Both rest on one lag
 * search, given different spans and lag ranges, and nothing is kept between calls.
 */
#include "vad/overlap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tavro::vad {
namespace {

constexpr std::size_t kLagSpan = 256;
constexpr std::size_t kMinLag = 20;
constexpr std::size_t kMaxLag = 115;
// Equals kLagSpan + kMaxLag, the number of samples the lag search reads. A window of 486 exceeds
// it by another 115, so the residual still has 371 samples after the longest lag is cancelled.
constexpr std::size_t kEnergySpan = 371;

constexpr std::size_t kTrackFrame = 640;
// Half of kTrackFrame, which the Hann weights need in order to sum to one.
constexpr std::size_t kTrackHop = 320;
constexpr std::size_t kTrackSpan = 512;
// The track lags are twice the 8 kHz ones, so both searches cover about 70 to 400 Hz.
constexpr std::size_t kTrackMinLag = 40;
constexpr std::size_t kTrackMaxLag = 230;
constexpr float kVoiced = 0.35f;

// The cumulative-mean-normalised difference search shared by both lag searches; `at` reads the signal.
template <class At>
PitchLag search_lag(At at, std::size_t span, std::size_t min_lag, std::size_t max_lag) {
  PitchLag best{min_lag, std::numeric_limits<float>::infinity()};
  float running = 0.0f;
  // Starts at lag 1 although shorter lags than min_lag cannot win: the running sum needs their
  // differences too.
  for (std::size_t k = 1; k <= max_lag; ++k) {
    float d = 0.0f;
    for (std::size_t t = 0; t < span; ++t) {
      const float diff = at(t) - at(t + k);
      d += diff * diff;
    }
    running += d;
    // Silence leaves the running sum at 0, so no lag qualifies and the infinity set above is
    // returned.
    if (k < min_lag || !(running > 0.0f)) continue;
    // The difference divided by the mean of all differences up to k: 1 is average, near 0 means
    // the signal repeats.
    const float normalised = d * static_cast<float>(k) / running;
    if (normalised < best.aperiodicity) best = {k, normalised};
  }
  return best;
}

}  // namespace

std::vector<float> halve_rate(std::span<const float> x) {
  const std::size_t n = x.size();
  // Takes a signed index because the filter reaches two samples before the start.
  auto at = [&](std::ptrdiff_t i) {
    return i >= 0 && static_cast<std::size_t>(i) < n ? x[static_cast<std::size_t>(i)] : 0.0f;
  };
  std::vector<float> y(n / 2);
  for (std::size_t i = 0; i < y.size(); ++i) {
    const auto c = static_cast<std::ptrdiff_t>(2 * i);
    // The weights sum to 16, so the scale keeps a constant level, while their alternating sum is
    // 0, which removes the highest input frequency before it can alias.
    y[i] = (at(c - 2) + 4.0f * at(c - 1) + 6.0f * at(c) + 4.0f * at(c + 1) + at(c + 2)) * 0.0625f;
  }
  return y;
}

PitchLag pitch_lag(std::span<const float> s) {
  return search_lag([&](std::size_t i) { return i < s.size() ? s[i] : 0.0f; }, kLagSpan, kMinLag, kMaxLag);
}

SecondVoice second_voice_test(std::span<const float> w) {
  float sum = 0.0f;
  for (std::size_t t = 0; t < kEnergySpan && t < w.size(); ++t) sum += w[t] * w[t];
  const float e = sum / static_cast<float>(kEnergySpan);
  // Returns before the energy is used as a divisor below.
  if (!(e > 0.0f)) return {0.0f, false};

  const std::size_t t1 = pitch_lag(w).lag;
  // The size check keeps the unsigned subtraction from wrapping on a window shorter than the lag.
  std::vector<float> r(w.size() > t1 ? w.size() - t1 : 0);
  for (std::size_t t = 0; t < r.size(); ++t) r[t] = w[t] - w[t + t1];
  float er = 0.0f;
  for (std::size_t t = 0; t < kEnergySpan && t < r.size(); ++t) er += r[t] * r[t];

  const PitchLag second = pitch_lag(r);
  const auto hi = static_cast<float>(std::max(t1, second.lag));
  const auto lo = static_cast<float>(std::min(t1, second.lag));
  const float q = hi / lo;
  // Subtracting an unrelated sample of equal power doubles the energy, so the half undoes that;
  // the remainder must then exceed a tenth of the window's energy.
  const bool residual_strong = (er / static_cast<float>(kEnergySpan)) / e * 0.5f > 0.1f;
  const bool residual_periodic = second.aperiodicity < 0.3f;
  // Lags 64 and 32 give q = 2, distance 0, and count as related; 64 and 41 give about 1.56,
  // distance 0.44, and count as unrelated.
  const bool unrelated_pitch = std::fabs(q - std::round(q)) >= 0.06f;
  return {e, residual_strong && residual_periodic && unrelated_pitch};
}

OverlapCounts overlap_counts(std::span<const float> samples) {
  const std::vector<float> y = halve_rate(samples);
  std::vector<SecondVoice> windows;
  for (std::size_t start = 0; start + kOverlapWindow <= y.size(); start += kOverlapStep) {
    windows.push_back(second_voice_test(std::span(y).subspan(start, kOverlapWindow)));
  }
  // The floor is relative to the loudest window, so all windows must be measured before any is
  // counted.
  float largest = 0.0f;
  for (const auto& w : windows) largest = std::max(largest, w.energy);
  const float floor = 0.001f * largest;
  OverlapCounts counts;
  for (const auto& w : windows) {
    if (!(w.energy > floor) || !(w.energy > 0.0f)) continue;
    ++counts.counted;
    if (w.second_voice) ++counts.overlapped;
  }
  return counts;
}

PeriodicityTracks periodicity_tracks(std::span<const float> x) {
  const std::size_t n = x.size();
  PeriodicityTracks tracks{std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f)};
  std::vector<float> hann(kTrackFrame);
  for (std::size_t l = 0; l < kTrackFrame; ++l) {
    // Divided by the frame length, not length − 1, so that hann[l] + hann[l + 320] = 1 and
    // overlapped frames add up to the input without a gain ripple.
    hann[l] = 0.5f - 0.5f * std::cos(2.0f * std::numbers::pi_v<float> * static_cast<float>(l) /
                                     static_cast<float>(kTrackFrame));
  }
  auto at = [&](std::size_t i) { return i < n ? x[i] : 0.0f; };

  const std::size_t frames = (n + kTrackHop - 1) / kTrackHop;
  // Runs one step past the frame count so that the last samples also get their second, falling or
  // rising, half of the weights.
  for (std::size_t i = 0; i <= frames; ++i) {
    const std::size_t j = kTrackHop * i;
    // Starts the search up to 256 samples before the frame centre j, stopping at 0 because the
    // index is unsigned.
    const std::size_t a = j - std::min<std::size_t>(j, 256);
    const PitchLag pitch = search_lag([&](std::size_t t) { return at(a + t); }, kTrackSpan, kTrackMinLag, kTrackMaxLag);
    const bool voiced = pitch.aperiodicity < kVoiced;
    const std::size_t lag = pitch.lag;
    for (std::size_t l = 0; l < kTrackFrame; ++l) {
      if (j + l < kTrackHop) continue;  // before the first sample
      const std::size_t p = j + l - kTrackHop;
      if (p >= n) break;
      if (voiced) {
        const double before = p >= lag ? x[p - lag] : 0.0f;
        const double after = p + lag < n ? x[p + lag] : 0.0f;
        const auto t = static_cast<float>((before + after) * 0.5);
        tracks.periodic[p] += t * hann[l];
        // Taking the residual as x − t makes the two tracks sum to the input whatever the lag
        // estimate was.
        tracks.residual[p] += (x[p] - t) * hann[l];
      } else {
        tracks.periodic[p] += x[p] * hann[l];
        tracks.residual[p] += (x[p] - x[p]) * hann[l];
      }
    }
  }
  return tracks;
}

}  // namespace tavro::vad
