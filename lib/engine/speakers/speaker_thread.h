// The body of "tavro-speakers": tells the speakers of a live session apart. It answers every finished line's
// audio with exactly one SpeakerUpdate, in order; leaves its guess about the stretch being spoken in the
// SpeakerSlot; answers split checks on their own reply channels; and reports the first failure of the
// speaker model as the notice "speakers-unavailable" (once in the thread's life).
//
//   services.speakers = std::make_shared<SpeakerThread>();   // the real tracker, the system clock
//   // tests: std::make_shared<SpeakerThread>(scripted_open, manual_clock)
//
// Requests are taken in batches: after the first, every one already waiting is handled too, and of the
// stretches in a batch only the newest is matched, once the rest of the batch is done. The tracker is loaded
// at the first audio that needs it while voices are allowed, and dropped when they are switched off.
#pragma once

#include <chrono>

#include "base/clock.h"
#include "engine/services/speakers.h"
#include "engine/speakers/voice_tracker.h"

namespace tavro::engine {

inline constexpr std::chrono::milliseconds kSpeakerReceiveWait{200};
inline constexpr double kSpeakerSampleRate = 16000.0;

class SpeakerThread final : public Speakers {
 public:
  explicit SpeakerThread(VoiceTrackerOpen open = open_voice_tracker, base::Clock& clock = base::system_clock())
      : open_(std::move(open)), clock_(clock) {}

  void speaker_thread_main(SpeakerThreadInputs inputs) override;

 private:
  VoiceTrackerOpen open_;
  base::Clock& clock_;
};

}  // namespace tavro::engine
