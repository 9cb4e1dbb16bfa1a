// The audio side of each turn of the session loop, as small pure steps: cleaning a batch, the batch limit,
// the input level meter, the no-sound watch and the lost-audio notices. The loop ("engine/session_loop_run.h")
// strings them together with the input's status relay, pauses and restarts.
//
//   clean_samples(batch);                                   // NaN and infinities become silence
//   level_raise(*level_slot, chunk_level(chunk));           // the app's meter, raised only
//   if (auto notice = no_sound_feed(watch, batch)) send(*notice);
//   if (auto notice = lost_audio_check(lost, input.dropped_blocks(), now)) send(*notice);
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "base/clock.h"
#include "engine/notice.h"

namespace tavro::engine {

// clean_samples: every non-finite sample (NaN, ±infinity) of every chunk becomes 0, so that neither the voice
// detector nor the level meter sees one. Returns how many were replaced.
std::size_t clean_samples(std::span<std::vector<float>> chunks);

// batch_limit: the most chunks one turn takes: the configured count (1 for 0), raised to 63 when below 64.
std::size_t batch_limit(std::uint32_t chunk_count);

// PendingChunk: a chunk of the loop's backlog and when it was put there.
struct PendingChunk {
  std::vector<float> samples;
  base::SteadyTime queued{};
};

// kPendingKept: the oldest backlog a drain still hands on; older audio would only make captions a minute late.
inline constexpr std::chrono::seconds kPendingKept{60};

// pending_within_minute: empties `queue` and returns its chunks queued at most 60 s before `now` (one queued
// after `now` counts as new), in queue order; the older ones are dropped.
std::vector<PendingChunk> pending_within_minute(std::deque<PendingChunk>& queue, base::SteadyTime now);

// chunk_level: the meter's value of a chunk: 0 for an empty or silent one, else clamp((10·log10(mean square)
// + 55) / 35, 0, 1): −55 dB and below is 0, −20 dB and above is 1.
float chunk_level(std::span<const float> chunk);

// level_raise: stores `level` in the slot (a float's bit pattern) only when it is larger than the stored one;
// lowering it again is the reader's business.
void level_raise(std::atomic<std::uint32_t>& slot, float level);

// level_read: the float held in the slot.
float level_read(const std::atomic<std::uint32_t>& slot);

// NoSoundWatch: the silence watch of a live capture, over windows of one second.
struct NoSoundWatch {
  enum class Mode : std::uint8_t { Watching = 0, Shown = 1, Off = 2 };
  Mode mode = Mode::Watching;
  std::size_t window_samples = 0;  // samples of the current window so far
  float window_peak = 0;           // its largest absolute sample
  std::uint32_t silent = 0;        // silent windows in a row
  bool heard = false;              // sound was heard since the watch was last restarted
};

inline constexpr float kSoundPeak = 0.0001f;

// no_sound_restart: the watch starts again (Watching, nothing counted); when the notice was on show, returns
// the notice that takes it back ("no-sound" 0 seconds, not silent). An Off watch stays off.
std::optional<Notice> no_sound_restart(NoSoundWatch& watch);

// no_sound_feed: walks the samples in windows of 16,000 carried over between calls. A window whose peak is at
// least 0.0001 is sound (takes a shown notice back); a quieter one counts as silent, and the 20th silent
// window in a row (the 60th once sound was heard) shows "no-sound" with that count. Returns the notices, in
// order. Nothing while Off.
std::vector<Notice> no_sound_feed(NoSoundWatch& watch, std::span<const std::vector<float>> chunks);

// LostAudio: the dropped-block count at the last "audio-dropped" notice, and when it was sent.
struct LostAudio {
  std::uint64_t baseline = 0;
  std::optional<base::SteadyTime> last_notice;
};

// lost_audio_check: "audio-dropped" with the blocks lost since the last notice, when the count passed the
// baseline and no notice came in the last 10 s; the baseline and instant then move. None otherwise.
std::optional<Notice> lost_audio_check(LostAudio& lost, std::uint64_t dropped, base::SteadyTime now);

}  // namespace tavro::engine
