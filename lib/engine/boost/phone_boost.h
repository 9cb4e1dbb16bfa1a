// Phone Boost: while Boost works for a system recognizer session, the platform's sound goes to the realtime
// cloud session and the cloud's words take the place of the platform's recognition. The stream cuts speech
// with the voice detector: a partial at most every 0.3 s of audio while speech goes on, a final at each end of
// speech. A failure of the cloud, the capture or the detector stops Boost: the pending partial comes out as a
// final, then a stopped event, and the session goes on with the system recognizer alone.
//
//   auto state = boost_state_new(std::move(realtime), stopped);
//   PhoneBoost stream(*state, std::move(audio), std::move(detector), clock);
//   while (auto event = stream.next_event(200ms)) show(*event);
//   // dropping `stream` carries its cloud position to the next one
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "cloud/realtime/realtime.h"
#include "engine/services/system_recognizer.h"
#include "engine/shared_values.h"
#include "vad/voice_detector.h"

namespace tavro::engine {

// Texts of the stopped events and Boost failures.
inline constexpr std::string_view kBoostStopped = "Boost recognition stopped";
inline constexpr std::string_view kCloudCannotHear = "the cloud recognizer cannot hear the audio now";

// kPartialEvery: the least audio between two partials, in samples (0.3 s).
inline constexpr std::uint64_t kPartialEvery = 4800;

// BoostState: what the restart loop and its phone Boost streams share.
struct BoostState {
  explicit BoostState(cloud::Realtime realtime, SharedFlag stopped_flag)
      : cloud(std::move(realtime)), stopped(std::move(stopped_flag)) {}

  cloud::Realtime cloud;
  SharedFlag stopped;               // raised by the cloud session's thread with each failure
  std::uint64_t next_position = 0;  // where the next stream starts on the cloud's timeline
  std::optional<std::string> failure() const;
  // fail: records `reason` unless a failure was recorded before.
  void fail(std::string reason);

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> failure_;  // guarded by mutex_
};

class PhoneBoost final : public RecognitionStream {
 public:
  PhoneBoost(BoostState& state, std::unique_ptr<SystemAudio> audio, vad::VoiceDetector detector, base::Clock& clock);
  PhoneBoost(const PhoneBoost&) = delete;
  PhoneBoost& operator=(const PhoneBoost&) = delete;
  ~PhoneBoost() override;  // clears the cloud's pieces and hands on the stream's position

  // next_event: phone_boost_next.
  std::optional<StreamEvent> next_event(base::Duration longest_wait) override;

 private:
  void stop_boost(std::string reason);
  void take_block(std::vector<float> block);
  void queue_final(std::string text);

  BoostState& state_;
  std::unique_ptr<SystemAudio> audio_;
  vad::VoiceDetector detector_;
  base::Clock& clock_;
  std::vector<float> buffer_;  // samples the detector has not had yet
  std::deque<StreamEvent> queue_;
  std::string pending_;  // the last partial handed out, until its line ends
  std::uint64_t sent_;   // the cloud position of the next sample
  std::uint64_t base_;   // the cloud position of the stream's first sample
  std::uint64_t last_partial_;
  std::optional<std::uint64_t> speech_from_;  // the detector's start of the speech going on
};

}  // namespace tavro::engine
