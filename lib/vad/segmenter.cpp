/*
 * Two counts drive the segmenter: voiced frames in a sliding window while idle, and consecutive
 * unvoiced frames otherwise. A push updates the silent run first, then follows the branch for the
 * current state. Whatever changes the state also clears the history and both counts, so old frames
 * cannot trigger the next event.
 */
#include "vad/segmenter.h"

#include <algorithm>
#include <limits>

#include "vad/units.h"

namespace tavro::vad {
namespace {

void clear(SpeechSegmenter& s) {
  s.history.clear();
  s.voiced_in_window = 0;
  s.silent_run = 0;
}

}  // namespace

std::uint64_t segmenter_frames(std::uint32_t ms) {
  // Widening to 64 bits before the addition keeps ms near the 32-bit maximum from wrapping to a
  // tiny count.
  return std::max<std::uint64_t>(1, (static_cast<std::uint64_t>(ms) + kFrameMs - 1) / kFrameMs);
}

SpeechSegmenter speech_segmenter_new(SegmenterConfig config, std::uint8_t initial_state) {
  SpeechSegmenter s;
  s.window_frames = segmenter_frames(config.window_ms);
  // The history holds at most window_frames flags, so a larger start_frames could never be
  // reached.
  s.start_frames = std::min(s.window_frames, segmenter_frames(config.start_ms));
  s.end_frames = segmenter_frames(config.end_ms);
  s.state = initial_state;
  return s;
}

SegmenterEvent speech_segmenter_push(SpeechSegmenter& s, bool voiced) {
  if (voiced) {
    s.silent_run = 0;
  } else if (s.silent_run < std::numeric_limits<std::uint64_t>::max()) {
    ++s.silent_run;
  }

  if (s.state != kSegmenterIdle) {
    if (s.silent_run < s.end_frames) return SegmenterEvent::NoChange;
    const std::uint8_t was = s.state;
    s.state = kSegmenterIdle;
    clear(s);
    return was == kSegmenterSpeaking ? SegmenterEvent::Ended : SegmenterEvent::NoChange;
  }

  // The oldest flag leaves, and is uncounted if voiced, before the new one enters;
  // voiced_in_window thus stays equal to the number of true flags in history.
  if (s.history.size() >= s.window_frames) {
    if (s.history.front()) --s.voiced_in_window;
    s.history.pop_front();
  }
  s.history.push_back(voiced);
  if (voiced) ++s.voiced_in_window;
  if (s.voiced_in_window >= s.start_frames) {
    s.state = kSegmenterSpeaking;
    clear(s);
    return SegmenterEvent::Started;
  }
  return SegmenterEvent::NoChange;
}

void speech_segmenter_begin(SpeechSegmenter& s) {
  if (s.state == kSegmenterSpeaking) return;
  s.state = kSegmenterSpeaking;
  clear(s);
}

void speech_segmenter_demote(SpeechSegmenter& s) {
  if (s.state != kSegmenterSpeaking) return;
  s.state = kSegmenterSpeakingSilently;
  clear(s);
}

}  // namespace tavro::vad
