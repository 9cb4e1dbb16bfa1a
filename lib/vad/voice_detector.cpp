/*
 * Turns 512-sample frames into speech events and finished utterances. Each push normalises the
 * frame, scores it, applies start/end hysteresis, hands the result to the collector and then
 * consults the end-of-turn worker if one is attached and enabled. The collector's pause limit is
 * the shared control: turn verdicts stretch it, caps shorten it, and a Start, a closed utterance
 * or a reset restores the base value.
 */
#include "vad/voice_detector.h"

#include <algorithm>
#include <utility>

#include "vad/turn.h"
#include "vad/units.h"

namespace tavro::vad {

VoiceDetector::VoiceDetector(std::unique_ptr<FrameScorer> scorer, VadConfig config, std::uint32_t pause_limit_ms,
                             std::uint32_t max_utterance_ms)
    : collector_(utterance_collector_new(pause_limit_ms, max_utterance_ms)),
      scorer_(std::move(scorer)),
      room_(scorer_->input_room()),
      config_(config),
      pause_limit_base_ms_(pause_limit_ms) {
  if (room_.size() != kFrameSamples) {
    room_ = {};
    frame_.resize(kFrameSamples);
  }
}

// Defaulted here because destroying the turn slot needs the complete TurnSlot, and turn.h, which
// defines it, itself includes voice_detector.h.
VoiceDetector::VoiceDetector(VoiceDetector&&) noexcept = default;
VoiceDetector& VoiceDetector::operator=(VoiceDetector&&) noexcept = default;
VoiceDetector::~VoiceDetector() = default;

Result<VoiceDetector> voice_detector_new(VadConfig config, std::uint32_t pause_limit_ms,
                                         std::uint32_t max_utterance_ms) {
  auto silero = TAVRO_TRY(SileroModel::create());
  return VoiceDetector(std::move(silero), config, pause_limit_ms, max_utterance_ms);
}

VoiceDetector voice_detector_with_scorer(std::unique_ptr<FrameScorer> scorer, VadConfig config,
                                         std::uint32_t pause_limit_ms, std::uint32_t max_utterance_ms) {
  return VoiceDetector(std::move(scorer), config, pause_limit_ms, max_utterance_ms);
}

Result<VadStep> voice_detector_push(VoiceDetector& d, std::span<const float> samples) {
  if (samples.size() != kFrameSamples) {
    return fail(ErrorKind::InvalidInput, "Silero takes frames of " + std::to_string(kFrameSamples) + " samples");
  }
  // The frame is normalised straight into the model's input where the scorer has room for it, else into our own
  // buffer; the collector reads it from there, where it stays until the next frame.
  const std::span<float> frame = d.room_.empty() ? std::span<float>(d.frame_) : d.room_;
  loudness_normalize(d.normalizer_, samples, frame);
  // A scoring error returns before the probabilities, the sample count, the hysteresis and the
  // collector are touched.
  auto scored = TAVRO_TRY(d.scorer_->score(frame));
  const float p = scored;

  d.probabilities_.push(p);
  d.current_sample_ += kFrameSamples;

  VadStep step;
  step.probability = p;
  const std::uint64_t pad = samples_from_ms(d.config_.speech_pad_ms);
  const std::uint64_t min_silence = samples_from_ms(d.config_.min_silence_ms);
  if (p >= d.config_.threshold) {
    d.temp_end_ = 0;
    if (!d.in_speech_) {
      d.in_speech_ = true;
      step.event = VadEvent::Start;
      // current_sample_ is already past this frame, so one frame is taken off along with the
      // padding. With 100 ms of padding and a count of 3072, speech starts at 3072 − 2112 = 960;
      // near the stream's beginning the unsigned subtraction is clamped to 0.
      const std::uint64_t back = pad + kFrameSamples;
      step.position = d.current_sample_ > back ? d.current_sample_ - back : 0;
    }
  } else if (p < d.low_threshold() && d.in_speech_) {
    // Zero means no possible end yet, which is unambiguous as the count is at least 512 here.
    // Frames between the two thresholds leave the mark alone, so their time still counts towards
    // the silence.
    if (d.temp_end_ == 0) d.temp_end_ = d.current_sample_;
    if (d.current_sample_ - d.temp_end_ >= min_silence) {
      step.event = VadEvent::End;
      // temp_end_ is the end of the first quiet frame, so subtracting a frame gives where the
      // silence began: 8192 + 1600 − 512 = 9280.
      step.position = d.temp_end_ + pad - kFrameSamples;
      d.temp_end_ = 0;
      d.in_speech_ = false;
    }
  }

  step.utterance = utterance_collector_step(d.collector_, step.event, frame, d.probabilities_, d.low_threshold());
  // Must come before the turn check, whose verdict on this same frame may stretch the limit again.
  if (step.event == VadEvent::Start || step.utterance) d.collector_.pause_limit_ms = d.pause_limit_base_ms_;

  if (d.turn_ && d.turn_checks_) {
    const Utterance* current = d.collector_.current.samples.empty() ? nullptr : &d.collector_.current;
    switch (turn_check(*d.turn_, step.event, p, d.config_.threshold, current)) {
      case TurnVerdict::NotFinished:
        // The maximum keeps a base pause longer than the stretched one from being shortened.
        d.collector_.pause_limit_ms = std::max(d.pause_limit_base_ms_, kNotFinishedPauseMs);
        break;
      case TurnVerdict::Finished:
        // An utterance the collector closed on this frame is kept rather than overwritten.
        if (!step.utterance) {
          step.utterance = utterance_collector_close(d.collector_);
          d.collector_.pause_limit_ms = d.pause_limit_base_ms_;
          turn_slot_idle(*d.turn_);
        }
        break;
      case TurnVerdict::NoVerdict: break;
    }
  }
  return step;
}

void voice_detector_reset(VoiceDetector& d) {
  d.normalizer_.level = kInitialLevel;
  d.scorer_->reset();
  d.temp_end_ = 0;
  d.current_sample_ = 0;
  d.in_speech_ = false;
  utterance_collector_reset(d.collector_);
  d.probabilities_.clear();
  d.collector_.pause_limit_ms = d.pause_limit_base_ms_;
  // The worker stays attached and its ids go on rising, so a reply to a request from before the
  // reset cannot match a later one.
  if (d.turn_) turn_slot_idle(*d.turn_);
}

void voice_detector_cap(VoiceDetector& d, std::uint32_t limit_ms) {
  // A limit above the base means a NotFinished stretch is in force, which a cap must not undo.
  // Otherwise caps only tighten: 700 followed by 900 stays 700.
  if (d.collector_.pause_limit_ms <= d.pause_limit_base_ms_) {
    d.collector_.pause_limit_ms = std::min(d.collector_.pause_limit_ms, limit_ms);
  }
}

void voice_detector_set_turn_checks(VoiceDetector& d, bool on) {
  // Without this return, repeating the current setting would drop a stretch or cap in force and
  // forget a pending request.
  if (d.turn_checks_ == on) return;
  d.turn_checks_ = on;
  d.collector_.pause_limit_ms = d.pause_limit_base_ms_;
  if (d.turn_) turn_slot_idle(*d.turn_);
}

std::optional<std::uint64_t> pause_in_range(const VoiceDetector& d, std::uint64_t from, std::uint64_t to,
                                            std::uint64_t least) {
  return d.probabilities().pause_in_range(from, to, least, d.low_threshold());
}

std::optional<std::uint64_t> longest_pause_between(const VoiceDetector& d, std::uint64_t from, std::uint64_t to) {
  return d.probabilities().longest_pause(from, to, d.low_threshold());
}

// Cutting can move the start of the utterance being assembled, in which case turn_check refuses an
// answer still pending for the old start.
std::optional<Utterance> take_samples_before(VoiceDetector& d, std::uint64_t position) {
  return utterance_collector_take_before(d.collector_, position);
}

}  // namespace tavro::vad
