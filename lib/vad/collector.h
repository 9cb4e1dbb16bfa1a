// The utterance collector: turns the detector's start and end events into utterances — stretches of speech with a
// 96 ms lead-in, closed once the pause after the speech has lasted longer than the pause limit, and cut when they
// grow past the longest utterance allowed.
//
//   auto collector = tavro::vad::utterance_collector_new(1000, 12000);
//   if (auto done = tavro::vad::utterance_collector_step(collector, event, frame, ring, low)) recognize(*done);
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vad/probabilities.h"

namespace tavro::vad {

inline constexpr std::size_t kLeadInSamples = 1536;  // 96 ms
// The lead-in's room: its 1536 samples and sixteen frames of 512, so that it is cut down once every sixteen frames
// rather than every other one.
inline constexpr std::size_t kLeadInRoom = 9728;

// VadEvent: what one frame did to the start/end state.
enum class VadEvent : std::uint8_t { Start = 0, End = 1, None = 2 };

// Utterance: one stretch of speech; `samples` are the loudness-normalised frames.
struct Utterance {
  std::vector<float> samples;
  std::uint64_t start = 0;  // position of the first sample

  friend bool operator==(const Utterance&, const Utterance&) = default;
};

struct UtteranceCollector {
  bool ended = false;  // an end was seen; the pause limit runs
  std::uint64_t frames_since_end = 0;
  Utterance current;           // the utterance being assembled
  std::vector<float> lead_in;  // samples seen while no utterance was open: at least their last 1536, within the
                               // room of kLeadInRoom; an utterance that opens takes the last 1536
  std::uint32_t pause_limit_ms = 1000;
  std::uint32_t max_utterance_ms = 12000;
  std::uint64_t total = 0;  // samples fed so far
  bool open = false;        // a start was seen and no end since
};

// utterance_collector_new: an idle collector with these limits and room for kLeadInRoom lead-in samples.
UtteranceCollector utterance_collector_new(std::uint32_t pause_limit_ms, std::uint32_t max_utterance_ms);

// utterance_collector_step: feeds one frame with its event. Returns the utterance this frame closed: the whole
// current utterance once the pause after an end has lasted frames × 32 > pause_limit_ms, or its first part when it
// has reached 16 × max_utterance_ms samples (cut at the middle of the longest pause of `ring` over its second
// half, or closed whole without one). nullopt when nothing closed.
std::optional<Utterance> utterance_collector_step(UtteranceCollector& collector, VadEvent event,
                                                  std::span<const float> frame, const ProbabilityRing& ring,
                                                  float low_threshold);

// utterance_collector_close: closes the current utterance now: returns it when it holds samples (nullopt when
// empty); the next one starts at `total`; `ended` becomes false.
std::optional<Utterance> utterance_collector_close(UtteranceCollector& collector);

// utterance_collector_take_before: with s the start of the current utterance and n its length, when
// s < position ≤ s + n returns its first position − s samples and keeps the rest (possibly none) starting at
// `position`; otherwise nullopt and nothing changes.
std::optional<Utterance> utterance_collector_take_before(UtteranceCollector& collector, std::uint64_t position);

// utterance_collector_reset: idle again, nothing fed, a new empty lead-in; the limits stay.
void utterance_collector_reset(UtteranceCollector& collector);

}  // namespace tavro::vad
