/*
 * Turns raw capture batches into clean samples, a meter value and notices, keeping no state of its
 * own: the caller passes in the queue, slot, watch or loss record that carries over between calls.
 * Cleaning has to come before metering, because a single infinity makes the mean square infinite
 * and reads as full level.
 */
#include "engine/listen/audio_intake.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace tavro::engine {
namespace {

constexpr std::size_t kWindowSamples = 16000;
constexpr std::uint32_t kSilentFirst = 20;
constexpr std::uint32_t kSilentAfterSound = 60;

}  // namespace

std::size_t clean_samples(std::span<std::vector<float>> chunks) {
  std::size_t replaced = 0;
  for (auto& chunk : chunks) {
    for (float& sample : chunk) {
      if (!std::isfinite(sample)) {
        sample = 0.0f;
        ++replaced;
      }
    }
  }
  return replaced;
}

std::vector<PendingChunk> pending_within_minute(std::deque<PendingChunk>& queue, base::SteadyTime now) {
  std::vector<PendingChunk> kept;
  kept.reserve(queue.size());
  for (PendingChunk& chunk : queue) {
    if (chunk.queued >= now || now - chunk.queued <= kPendingKept) kept.push_back(std::move(chunk));
  }
  // What is cleared here is the emptied shells of the chunks moved out above, plus the chunks that
  // were too old.
  queue.clear();
  return kept;
}

std::size_t batch_limit(std::uint32_t chunk_count) {
  const std::size_t count = chunk_count == 0 ? 1 : chunk_count;
  return count < 64 ? 63 : count;
}

float chunk_level(std::span<const float> chunk) {
  if (chunk.empty()) return 0.0f;
  double sum = 0;
  for (float x : chunk) sum += static_cast<double>(x) * static_cast<double>(x);
  const double mean = sum / static_cast<double>(chunk.size());
  // The negated test also catches a NaN mean, and it keeps log10 away from zero.
  if (!(mean > 0)) return 0.0f;
  // A steady amplitude of 0.01 has mean square 0.0001, which is −40 dB and gives 15 / 35, about
  // 0.43.
  const double level = (10.0 * std::log10(mean) + 55.0) / 35.0;
  return static_cast<float>(std::clamp(level, 0.0, 1.0));
}

void level_raise(std::atomic<std::uint32_t>& slot, float level) {
  // Non-negative floats order like their bit patterns.
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(std::max(level, 0.0f));
  std::uint32_t stored = slot.load();
  // A failed exchange reloads `stored`, so the loop compares again with what another thread wrote
  // and stops once that is at least as large.
  while (bits > stored && !slot.compare_exchange_weak(stored, bits)) {
  }
}

float level_read(const std::atomic<std::uint32_t>& slot) { return std::bit_cast<float>(slot.load()); }

std::optional<Notice> no_sound_restart(NoSoundWatch& watch) {
  if (watch.mode == NoSoundWatch::Mode::Off) return std::nullopt;
  const bool shown = watch.mode == NoSoundWatch::Mode::Shown;
  // Clears `heard` too, so the next silence is due at 20 windows again; `shown` is read first
  // because this overwrites the mode.
  watch = NoSoundWatch{};
  if (shown) return Notice{Notice::NoSound{.silent = false, .seconds = 0}};
  return std::nullopt;
}

std::vector<Notice> no_sound_feed(NoSoundWatch& watch, std::span<const std::vector<float>> chunks) {
  std::vector<Notice> notices;
  if (watch.mode == NoSoundWatch::Mode::Off) return notices;
  for (const auto& chunk : chunks) {
    for (float x : chunk) {
      const float magnitude = std::fabs(x);
      if (magnitude > watch.window_peak) watch.window_peak = magnitude;  // NaN never compares larger
      // Windows ignore chunk borders: with 512-sample chunks the first one closes inside the 32nd
      // chunk.
      if (++watch.window_samples < kWindowSamples) continue;
      if (watch.window_peak >= kSoundPeak) {
        watch.heard = true;
        watch.silent = 0;
        if (watch.mode == NoSoundWatch::Mode::Shown) {
          notices.push_back(Notice{Notice::NoSound{.silent = false, .seconds = 0}});
          watch.mode = NoSoundWatch::Mode::Watching;
        }
      } else {
        ++watch.silent;
        const std::uint32_t due = watch.heard ? kSilentAfterSound : kSilentFirst;
        // Equality and the Watching mode together give one notice per silent run, however long it
        // goes on.
        if (watch.mode == NoSoundWatch::Mode::Watching && watch.silent == due) {
          watch.mode = NoSoundWatch::Mode::Shown;
          notices.push_back(Notice{Notice::NoSound{.silent = watch.silent != 0, .seconds = watch.silent}});
        }
      }
      watch.window_samples = 0;
      watch.window_peak = 0;
    }
  }
  return notices;
}

std::optional<Notice> lost_audio_check(LostAudio& lost, std::uint64_t dropped, base::SteadyTime now) {
  if (dropped <= lost.baseline) return std::nullopt;
  // Returning before the baseline moves lets held-back losses add up for the next notice.
  if (lost.last_notice && now - *lost.last_notice < std::chrono::seconds(10)) return std::nullopt;
  Notice notice{Notice::AudioDropped{.frames = dropped - lost.baseline}};
  lost.baseline = dropped;
  lost.last_notice = now;
  return notice;
}

}  // namespace tavro::engine
