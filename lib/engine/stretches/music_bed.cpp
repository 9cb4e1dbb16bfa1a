#include "engine/stretches/music_bed.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "vad/overlap.h"

namespace tavro::engine {
namespace {

constexpr std::size_t kFrame = 800;  // 100 ms at 8 kHz
constexpr std::size_t kHop = 400;
constexpr std::size_t kSpan = 400;  // the autocorrelation's window
constexpr std::size_t kLeastLag = 20;
constexpr std::size_t kMostLag = 400;
constexpr std::size_t kLeastFrames = 20;
constexpr double kNotSilent = 1e-3;  // of the loudest frame's energy
constexpr double kPeriodic = 0.6;
constexpr double kStrong = 0.9;  // of the best correlation: the shortest lag this strong is the period
constexpr double kPeriodicShare = 0.8;
constexpr double kHeldShare = 0.5;
constexpr std::size_t kSamePeriod = 2;

// period_of: the shortest lag whose correlation comes close to the best, when the frame is periodic.
std::optional<std::size_t> period_of(std::span<const float> frame) {
  std::vector<double> r(kMostLag + 1, 0.0);
  double best = 0.0;
  for (std::size_t lag = kLeastLag; lag <= kMostLag; ++lag) {
    double xy = 0.0;
    double xx = 0.0;
    double yy = 0.0;
    for (std::size_t t = 0; t < kSpan; ++t) {
      const double a = frame[t];
      const double b = frame[t + lag];
      xy += a * b;
      xx += a * a;
      yy += b * b;
    }
    if (xx > 0.0 && yy > 0.0) r[lag] = xy / std::sqrt(xx * yy);
    best = std::max(best, r[lag]);
  }
  if (best < kPeriodic) return std::nullopt;
  for (std::size_t lag = kLeastLag; lag <= kMostLag; ++lag) {
    if (r[lag] >= kStrong * best) return lag;
  }
  return std::nullopt;
}

}  // namespace

bool music_under_speech(std::span<const float> samples) {
  const std::vector<float> low = vad::halve_rate(samples);
  std::vector<std::pair<double, std::size_t>> frames;  // (energy, first sample)
  for (std::size_t at = 0; at + kFrame <= low.size(); at += kHop) {
    double sum = 0.0;
    for (std::size_t t = 0; t < kFrame; ++t) sum += static_cast<double>(low[at + t]) * low[at + t];
    frames.emplace_back(sum / kFrame, at);
  }
  if (frames.size() < kLeastFrames) return false;
  double loudest = 0.0;
  for (const auto& [energy, at] : frames) loudest = std::max(loudest, energy);
  if (!(loudest > 0.0)) return false;
  std::sort(frames.begin(), frames.end());
  const std::size_t quiet = frames.size() / 5;
  std::vector<std::size_t> periods;
  for (std::size_t i = 0; i < quiet; ++i) {
    if (frames[i].first < kNotSilent * loudest) return false;  // speech alone falls silent
    const std::span<const float> frame(low.data() + frames[i].second, kFrame);
    if (auto period = period_of(frame)) periods.push_back(*period);
  }
  if (static_cast<double>(periods.size()) < kPeriodicShare * static_cast<double>(quiet)) return false;
  std::size_t held = 0;
  for (const std::size_t period : periods) {
    const auto same = std::count_if(periods.begin(), periods.end(), [&](std::size_t other) {
      return (other > period ? other - period : period - other) <= kSamePeriod;
    });
    held = std::max(held, static_cast<std::size_t>(same));
  }
  return static_cast<double>(held) >= kHeldShare * static_cast<double>(quiet);
}

}  // namespace tavro::engine
