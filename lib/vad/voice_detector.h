// The voice detector: turns the live 16 kHz stream into speech decisions and utterances.
//
// Each push takes one 512-sample frame (32 ms): the frame's loudness is evened out, the Silero model gives its
// speech probability, which goes into a ring of the last 500 frames; a start/end state machine with hysteresis
// reports where speech starts and ends (with 100 ms of padding), and the utterance collector assembles
// utterances from those events with a 96 ms lead-in, closing each once the pause after it has lasted the pause
// limit and cutting it when it grows past 12 s. An attached end-of-turn worker ("vad/turn.h") can close an
// utterance early or stretch the pause. All positions are sample indices since creation or the last reset.
//
//   auto detector = tavro::vad::voice_detector_new({.threshold = 0.5f, .min_silence_ms = 300,
//                                                   .speech_pad_ms = 100}, 1000, 12000);
//   if (!detector) return std::unexpected(detector.error());
//   for (;;) {
//     auto step = tavro::vad::voice_detector_push(*detector, next_frame());   // 512 samples
//     if (!step) return std::unexpected(step.error());
//     if (step->utterance) recognize(std::move(*step->utterance));
//     segmenter_feed(detector->in_speech());
//   }
//
// A detector is used by one thread at a time and has no locks; the only other thread is an attached end-of-turn
// worker, reached through its channels.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/error.h"
#include "vad/collector.h"
#include "vad/normalize.h"
#include "vad/probabilities.h"
#include "vad/silero.h"

namespace tavro::vad {

struct TurnSlot;  // "vad/turn.h"
namespace testing {
struct DetectorInside;  // "vad/testing/detector_inside.h"
}

// VadConfig: every caller passes threshold 0.5, min_silence_ms 300, speech_pad_ms 100.
struct VadConfig {
  float threshold = 0.5f;              // a frame at or above it is speech
  std::uint32_t min_silence_ms = 300;  // how long the probability must stay low before the end
  std::uint32_t speech_pad_ms = 100;   // padding before a start position and after an end position
};

// VadStep: the result of one push.
struct VadStep {
  VadEvent event = VadEvent::None;
  std::uint64_t position = 0;          // the start or end position; no meaning for None
  std::optional<Utterance> utterance;  // the utterance this frame closed
  float probability = 0.0f;            // the frame's speech probability
};

// The pause limit a NotFinished verdict of the end-of-turn worker raises the wait to.
inline constexpr std::uint32_t kNotFinishedPauseMs = 1800;

class VoiceDetector {
 public:
  VoiceDetector(VoiceDetector&&) noexcept;
  VoiceDetector& operator=(VoiceDetector&&) noexcept;
  ~VoiceDetector();  // stops and joins an attached end-of-turn worker

  // in_speech: the start/end state after the last push.
  bool in_speech() const { return in_speech_; }
  // pause_limit_ms: the pause limit for the utterance being assembled now.
  std::uint32_t pause_limit_ms() const { return collector_.pause_limit_ms; }
  std::uint32_t pause_limit_base_ms() const { return pause_limit_base_ms_; }
  bool turn_checks() const { return turn_checks_; }
  const VadConfig& config() const { return config_; }
  // current: the utterance being assembled (possibly empty).
  const Utterance& current() const { return collector_.current; }
  const UtteranceCollector& collector() const { return collector_; }
  const ProbabilityRing& probabilities() const { return probabilities_; }
  std::uint64_t current_sample() const { return current_sample_; }
  double level() const { return normalizer_.level; }
  // turn_slot: the attached end-of-turn worker's slot, null when none is attached.
  const TurnSlot* turn_slot() const { return turn_.get(); }
  // low_threshold: threshold − 0.15, below which a frame counts as silence.
  float low_threshold() const { return config_.threshold - 0.15f; }

 private:
  VoiceDetector(std::unique_ptr<FrameScorer> scorer, VadConfig config, std::uint32_t pause_limit_ms,
                std::uint32_t max_utterance_ms);

  friend Result<VoiceDetector> voice_detector_new(VadConfig, std::uint32_t, std::uint32_t);
  friend VoiceDetector voice_detector_with_scorer(std::unique_ptr<FrameScorer>, VadConfig, std::uint32_t,
                                                  std::uint32_t);
  friend Result<VadStep> voice_detector_push(VoiceDetector&, std::span<const float>);
  friend void voice_detector_reset(VoiceDetector&);
  friend void voice_detector_cap(VoiceDetector&, std::uint32_t);
  friend void voice_detector_set_turn_checks(VoiceDetector&, bool);
  friend std::optional<Utterance> take_samples_before(VoiceDetector&, std::uint64_t);
  friend void turn_slot_install(VoiceDetector&, std::unique_ptr<TurnSlot>);
  friend struct testing::DetectorInside;

  UtteranceCollector collector_;
  std::unique_ptr<TurnSlot> turn_;
  LoudnessNormalizer normalizer_;
  std::unique_ptr<FrameScorer> scorer_;
  std::span<float> room_;     // the scorer's input room, asked for once; empty when it has none
  std::vector<float> frame_;  // the frame, for a scorer without input room
  ProbabilityRing probabilities_;
  std::uint64_t temp_end_ = 0;  // 0: none
  std::uint64_t current_sample_ = 0;
  VadConfig config_;
  bool in_speech_ = false;
  std::uint32_t pause_limit_base_ms_ = 1000;
  bool turn_checks_ = true;
};

// voice_detector_new: a detector with the embedded Silero model on one CPU thread, the pause limit (callers pass
// 1000) and the longest utterance (callers pass 12000) in milliseconds. Fails only with ONNX Runtime's error of
// creating the session; then there is no detector.
[[nodiscard]] Result<VoiceDetector> voice_detector_new(VadConfig config, std::uint32_t pause_limit_ms,
                                                       std::uint32_t max_utterance_ms);

// voice_detector_with_scorer: the same with another source of probabilities (tests script one).
VoiceDetector voice_detector_with_scorer(std::unique_ptr<FrameScorer> scorer, VadConfig config,
                                         std::uint32_t pause_limit_ms, std::uint32_t max_utterance_ms);

// voice_detector_push: one frame of exactly 512 samples. Non-finite samples count as 0. Returns the event (Start at
// max(0, current_sample − pad − 512), End at temp_end + pad − 512 once the probability has stayed below
// threshold − 0.15 for min_silence_ms), the utterance this frame closed and the probability. Fails with
// InvalidInput "Silero takes frames of 512 samples" for any other length, and with the model's error; after a
// failure the ring, the counters, the state machine and the collector are as they were before the call.
[[nodiscard]] Result<VadStep> voice_detector_push(VoiceDetector& detector, std::span<const float> samples);

// voice_detector_reset: everything back to its state at creation (level 0.05, zero model state and context, no
// probabilities, an idle collector at position 0, the base pause limit); the session and an attached end-of-turn
// worker stay (the worker returns to idle).
void voice_detector_reset(VoiceDetector& detector);

// voice_detector_cap: lowers the pause limit of the utterance being assembled to at most `limit_ms` (the session
// loop passes 700). Does nothing while a NotFinished verdict holds the limit above the base.
void voice_detector_cap(VoiceDetector& detector, std::uint32_t limit_ms);

// voice_detector_set_turn_checks: switches end-of-turn checks on or off. When the value changes, the pause limit
// returns to the base and an attached worker returns to idle.
void voice_detector_set_turn_checks(VoiceDetector& detector, bool on);

// pause_in_range: the middle of the newest pause of at least max(least, 1024) samples lying wholly inside
// [from, to], ended by a louder frame; nullopt when there is none.
std::optional<std::uint64_t> pause_in_range(const VoiceDetector& detector, std::uint64_t from, std::uint64_t to,
                                            std::uint64_t least);

// longest_pause_between: the middle of the longest pause of at least 1024 samples overlapping (from, to), counting
// one still running; nullopt when there is none.
std::optional<std::uint64_t> longest_pause_between(const VoiceDetector& detector, std::uint64_t from, std::uint64_t to);

// take_samples_before: cuts the utterance being assembled at `position`: returns the part before it and keeps the
// rest, when start < position ≤ start + length; otherwise nullopt and nothing changes.
std::optional<Utterance> take_samples_before(VoiceDetector& detector, std::uint64_t position);

}  // namespace tavro::vad
