/*
 * Turns captured sound into partial, final and stopped events. Each block goes to the cloud and
 * then, in whole frames, to the voice detector, whose speech bounds choose the stretch of cloud
 * words to ask for. The cloud counts positions across streams while the detector counts from this
 * stream's first sample, so base_ is added to every detector position. Events pass through queue_,
 * which is emptied before more sound is read.
 */
#include "engine/boost/phone_boost.h"

#include <algorithm>
#include <span>
#include <utility>

#include "engine/boost/stretch_words.h"

namespace tavro::engine {
namespace {

// Samples per detector push. From an empty buffer, a block of 1600 fills three frames (1536) and
// leaves 64 for the next block.
constexpr std::size_t kFrame = 512;

}  // namespace

std::optional<std::string> BoostState::failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

void BoostState::fail(std::string reason) {
  std::lock_guard lock(mutex_);
  // The first reason wins, so a later failure cannot hide what stopped Boost.
  if (!failure_) failure_ = std::move(reason);
}

PhoneBoost::PhoneBoost(BoostState& state, std::unique_ptr<SystemAudio> audio, vad::VoiceDetector detector,
                       base::Clock& clock)
    : state_(state),
      audio_(std::move(audio)),
      detector_(std::move(detector)),
      clock_(clock),
      sent_(state.next_position),
      base_(state.next_position),
      last_partial_(state.next_position) {}

PhoneBoost::~PhoneBoost() {
  cloud::soniox_clear(state_.cloud);
  // sent_ counts every sample handed to the cloud, so the next stream continues there without
  // overlap or gap.
  state_.next_position = sent_;
}

void PhoneBoost::queue_final(std::string text) {
  queue_.push_back({.kind = StreamEvent::Kind::Final, .text = std::move(text)});
}

void PhoneBoost::stop_boost(std::string reason) {
  state_.fail(reason);
  // The pending partial must be queued ahead of the stop, because a reader may leave at the
  // stopped event and lose the line.
  if (std::string partial = std::exchange(pending_, {}); !partial.empty()) queue_final(std::move(partial));
  queue_.push_back(
      {.kind = StreamEvent::Kind::Stopped, .text = std::string(kBoostStopped).append(": ").append(reason)});
}

void PhoneBoost::take_block(std::vector<float> block) {
  cloud::soniox_samples(state_.cloud, sent_, block);
  sent_ += block.size();
  buffer_.insert(buffer_.end(), block.begin(), block.end());
  std::size_t used = 0;
  for (; used + kFrame <= buffer_.size(); used += kFrame) {
    auto step = vad::voice_detector_push(detector_, std::span(buffer_).subspan(used, kFrame));
    if (!step) {
      buffer_.clear();
      stop_boost("the voice detector failed: " + step.error().message);
      return;
    }
    if (step->event == vad::VadEvent::Start) speech_from_ = step->position;
    if (step->utterance) {
      // With base_ 32000, an utterance starting at 1000 and holding 8000 samples covers cloud
      // positions 33000 to 41000.
      const std::uint64_t start = base_ + step->utterance->start;
      const std::uint64_t end = start + step->utterance->samples.size();
      std::string taken = std::exchange(pending_, {});
      auto pieces = cloud::soniox_words(state_.cloud, start, end, true);
      std::string text = pieces ? cloud_pieces_text(*pieces) : std::string();
      // When the cloud gives no words for the utterance, the last partial becomes the final, so
      // text already shown is kept.
      queue_final(text.empty() ? std::move(taken) : std::move(text));
      last_partial_ = end;
    }
  }
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(used));
  if (!detector_.in_speech() || !speech_from_ || sent_ < last_partial_ + kPartialEvery) return;
  // Set before the words are asked for, so an empty or unchanged answer also waits another
  // kPartialEvery samples. After 8000, the next try comes at 12800 or later.
  last_partial_ = sent_;
  auto pieces = cloud::soniox_words(state_.cloud, base_ + *speech_from_, sent_, false);
  if (!pieces) return;
  std::string text = cloud_pieces_text(*pieces);
  if (text.empty() || text == pending_) return;
  pending_ = text;
  queue_.push_back({.kind = StreamEvent::Kind::Partial, .text = std::move(text)});
}

std::optional<StreamEvent> PhoneBoost::next_event(base::Duration longest_wait) {
  const base::SteadyTime deadline = clock_.now() + longest_wait;
  for (;;) {
    if (!queue_.empty()) {
      StreamEvent event = std::move(queue_.front());
      queue_.pop_front();
      return event;
    }
    // A recorded failure ends this stream and any later one on the same state. The reason went out
    // with the first stopped event, so this one carries none.
    if (state_.failure()) return StreamEvent{.kind = StreamEvent::Kind::Stopped, .text = std::string(kBoostStopped)};
    if (flag_is_set(state_.stopped)) {
      stop_boost(std::string(kCloudCannotHear));
      continue;
    }
    // The deadline limits only the wait for sound; once it has passed the wait is zero, not
    // negative. The loop returns empty-handed only when a receive brings no block.
    auto received = audio_->receive(std::max(deadline - clock_.now(), base::Duration::zero()));
    if (!received) {
      if (std::string partial = std::exchange(pending_, {}); !partial.empty()) queue_final(std::move(partial));
      queue_.push_back(
          {.kind = StreamEvent::Kind::Stopped, .text = "the capture stopped: " + received.error().message});
      continue;
    }
    if (!*received) return std::nullopt;
    take_block(std::move(**received));
  }
}

}  // namespace tavro::engine
