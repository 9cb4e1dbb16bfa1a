// The speech segmenter: turns per-frame voiced flags (the detector's in_speech after each push) into two coarse
// events: speech has started (enough voiced frames within a sliding window) and speech has ended (a long enough
// run of unvoiced frames). The engine's watcher uses it to notice that people started talking and that a
// conversation has gone quiet.
//
//   auto segmenter = tavro::vad::speech_segmenter_new({.start_ms = 1500, .window_ms = 4000, .end_ms = 60000}, 0);
//   switch (tavro::vad::speech_segmenter_push(segmenter, detector.in_speech())) { ... }
#pragma once

#include <cstdint>
#include <deque>

namespace tavro::vad {

// SegmenterConfig: durations in milliseconds, each rounded up to whole 32 ms frames (at least one).
struct SegmenterConfig {
  std::uint32_t start_ms = 0;   // voiced time within the window that starts speech
  std::uint32_t window_ms = 0;  // length of the sliding window
  std::uint32_t end_ms = 0;     // uninterrupted unvoiced time that ends speech
};

enum class SegmenterEvent : std::uint8_t { Started = 0, Ended = 1, NoChange = 2 };

// The segmenter's states.
inline constexpr std::uint8_t kSegmenterIdle = 0;
inline constexpr std::uint8_t kSegmenterSpeaking = 1;
inline constexpr std::uint8_t kSegmenterSpeakingSilently = 2;  // speaking; its end is not reported

struct SpeechSegmenter {
  std::deque<bool> history;  // oldest first, at most window_frames entries
  std::uint64_t start_frames = 1;
  std::uint64_t window_frames = 1;
  std::uint64_t end_frames = 1;
  std::uint64_t voiced_in_window = 0;
  std::uint64_t silent_run = 0;  // saturates instead of wrapping
  std::uint8_t state = kSegmenterIdle;
};

// segmenter_frames: d milliseconds as max(1, ceil(d / 32)) frames.
std::uint64_t segmenter_frames(std::uint32_t ms);

// speech_segmenter_new: window_frames = frames(window_ms), start_frames = min(window_frames, frames(start_ms)),
// end_frames = frames(end_ms); the given initial state (0, 1 or 2; anything else counts as speaking silently).
SpeechSegmenter speech_segmenter_new(SegmenterConfig config, std::uint8_t initial_state);

// speech_segmenter_push: one 32 ms frame. While idle: Started once start_frames of the last window_frames frames
// were voiced. While speaking: after end_frames unvoiced frames in a row the segmenter goes idle and returns Ended
// (state 1) or NoChange (state 2). Every change of state clears the window and the counters.
SegmenterEvent speech_segmenter_push(SpeechSegmenter& segmenter, bool voiced);

// speech_segmenter_begin: forces state 1 (clearing) unless it is 1 already.
void speech_segmenter_begin(SpeechSegmenter& segmenter);

// speech_segmenter_demote: turns state 1 into 2 (clearing); otherwise nothing.
void speech_segmenter_demote(SpeechSegmenter& segmenter);

}  // namespace tavro::vad
