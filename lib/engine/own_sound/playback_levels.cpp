#include "engine/own_sound/playback_levels.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "audio/level.h"

namespace tavro::engine {
namespace {

constexpr std::uint64_t kBlockMicros = 16'000;
constexpr std::uint64_t kLeadBlocks = 25;  // 400 ms before the microphone
constexpr std::uint64_t kLags = 32;        // the last lag reads 6 blocks (96 ms) after the microphone
constexpr float kPlaying = 0.004f;
constexpr float kCorrelated = 0.85f;

std::optional<std::uint64_t> block_index(const PlaybackLevels& levels, base::SteadyTime at) {
  if (at < levels.created) return std::nullopt;
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(at - levels.created).count();
  return static_cast<std::uint64_t>(micros) / kBlockMicros;
}

std::vector<float> run_levels(std::span<const float> samples) {
  std::vector<float> out(samples.size() / kLevelBlock);
  for (std::size_t b = 0; b < out.size(); ++b) out[b] = audio::rms(samples.subspan(b * kLevelBlock, kLevelBlock));
  return out;
}

void record_levels(PlaybackLevels& levels, std::span<const float> samples, base::SteadyTime end, bool voice) {
  const std::vector<float> blocks = run_levels(samples);
  const std::uint64_t n = blocks.size();
  std::lock_guard lock(levels.mutex);
  const auto e = block_index(levels, end);
  if (!e || *e < n) return;
  for (std::uint64_t k = 0; k < n; ++k) {
    const std::uint64_t t = *e - n + k;
    if (levels.last && t > *levels.last + 1) {
      const std::uint64_t lap = t >= kLevelRing ? t - kLevelRing : 0;
      for (std::uint64_t i = std::max(*levels.last + 1, lap); i < t; ++i) {
        levels.levels[i % kLevelRing] = 0.0f;
        levels.voice.reset(i % kLevelRing);
      }
    }
    levels.levels[t % kLevelRing] = blocks[k];
    levels.voice.set(t % kLevelRing, voice);
    levels.last = levels.last ? std::max(*levels.last, t) : t;
  }
}

// voice_played: whether the program's own voice played in the blocks a comparison of `n` blocks ending at `e`
// would read (the caller holds the lock).
bool voice_played(const PlaybackLevels& levels, std::uint64_t n, std::uint64_t e) {
  if (!levels.last) return false;
  const std::uint64_t from = e >= n + kLeadBlocks ? e - n - kLeadBlocks : 0;
  const std::uint64_t to = std::min(e - 1 + (kLags - 1 - kLeadBlocks), *levels.last);  // 6 after the last heard
  for (std::uint64_t x = from; x <= to; ++x) {
    if (*levels.last - x > kLevelRing - 1) continue;
    if (levels.voice[x % kLevelRing] && levels.levels[x % kLevelRing] >= kPlaying) return true;
  }
  return false;
}

// sounding_blocks: the blocks from the first to the last at the playing level or above; 0 for none.
std::uint64_t sounding_blocks(std::span<const float> mic) {
  const auto loud = [](float level) { return level >= kPlaying; };
  const auto first = std::find_if(mic.begin(), mic.end(), loud);
  if (first == mic.end()) return 0;
  const auto last = std::find_if(mic.rbegin(), mic.rend(), loud).base();
  return static_cast<std::uint64_t>(last - first);
}

}  // namespace

std::shared_ptr<PlaybackLevels> new_playback_levels(base::Clock& clock) {
  auto levels = std::make_shared<PlaybackLevels>();
  levels->created = clock.now();
  return levels;
}

void record_playback_levels(PlaybackLevels& levels, std::span<const float> samples, base::SteadyTime end) {
  record_levels(levels, samples, end, false);
}

void record_voice_levels(PlaybackLevels& levels, std::span<const float> samples, base::SteadyTime end) {
  record_levels(levels, samples, end, true);
}

bool leak_matches_playback(const PlaybackLevels& levels, std::span<const float> mic, std::uint64_t start,
                           std::uint64_t lag) {
  const std::size_t n = mic.size();
  if (n == 0 || !levels.last) return false;
  std::vector<float> ring(n);
  std::size_t playing = 0;
  // The program's voice records only while it speaks: past its newest block it was silent.
  const bool voice_last = levels.voice[*levels.last % kLevelRing];
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t x = start + lag + i;
    if (x > *levels.last && voice_last) continue;  // ring[i] stays 0.0
    if (x > *levels.last || *levels.last - x > kLevelRing - 1) return false;
    ring[i] = levels.levels[x % kLevelRing];
    if (ring[i] >= kPlaying) ++playing;
  }
  if (static_cast<float>(playing) / static_cast<float>(n) < 0.5f) return false;
  float mean_r = 0.0f;
  float mean_s = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    mean_r += ring[i];
    mean_s += mic[i];
  }
  mean_r /= static_cast<float>(n);
  mean_s /= static_cast<float>(n);
  float cov = 0.0f;
  float var_r = 0.0f;
  float var_s = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    const float r = ring[i] - mean_r;
    const float s = mic[i] - mean_s;
    cov += r * s;
    var_r += r * r;
    var_s += s * s;
  }
  return var_r > 0.0f && var_s > 0.0f && cov / std::sqrt(var_r * var_s) >= kCorrelated;
}

bool block_levels(PlaybackLevels& levels, std::span<const float> samples, base::SteadyTime end) {
  const std::vector<float> mic = run_levels(samples);
  const std::uint64_t n = mic.size();
  std::lock_guard lock(levels.mutex);
  const auto e = block_index(levels, end);
  if (!e) return false;
  if (samples.size() >= kLeakShortest && *e >= n + kLeadBlocks) {
    const std::uint64_t start = *e - n - kLeadBlocks;
    for (std::uint64_t lag = 0; lag < kLags; ++lag) {
      if (leak_matches_playback(levels, mic, start, lag)) return true;
    }
  }
  // Too short to compare, by its length or by its sound (the pause the utterance closed with is no part of
  // what was heard): held against the program's own voice instead.
  return sounding_blocks(mic) < kLeakShortest / kLevelBlock && voice_played(levels, n, *e);
}

}  // namespace tavro::engine
