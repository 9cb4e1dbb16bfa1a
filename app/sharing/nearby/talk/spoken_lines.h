// The steps of a talk's spoken lines that its voice worker ("sharing/nearby/talk/dub_worker.h") calls: the voice it
// speaks with (TalkVoice, made once by talk_synthesizer_make), the thinning of its queue, bringing a voice's
// samples to the clip rate, and storing a finished clip in the talk room.
//
//   std::unique_ptr<TalkVoice> voice = talk_synthesizer_make(config, services);   // on the worker's thread
//   voice_queue_trim(queue);                                  // at most the two newest jobs per language
//   std::vector<float> clip = clip_resample(audio.samples, audio.rate);           // 16 kHz, at most 20 s
//   clip_store_put(talk, job, bytes, clock.now());            // the line's listeners see "audio" next
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "sharing/nearby/talk/talk_room.h"
#include "speech/synthesizer.h"
#include "speech/voice_config.h"

namespace tavro::app::sharing {

// A clip's rate and its longest length (20 s).
inline constexpr std::uint32_t kClipRate = 16000;
inline constexpr std::size_t kClipMaxSamples = 320000;

// SpokenAudio: mono samples (nominally −1 to 1) at `rate` samples a second.
struct SpokenAudio {
  std::vector<float> samples;
  std::uint32_t rate = 0;
};

// TalkVoice: what a talk speaks its lines with. speak answers nothing for a text it could not speak, whatever
// the reason. Used by one thread at a time.
class TalkVoice {
 public:
  virtual ~TalkVoice() = default;
  virtual std::optional<SpokenAudio> speak(std::string_view text, std::string_view lang) = 0;
};

// VoiceFactory: makes the worker's voice, once, on the worker's thread.
using VoiceFactory = std::function<std::unique_ptr<TalkVoice>()>;

// talk_synthesizer_make: a speech::Synthesizer over `config` and `services` as a TalkVoice, whose speak is the
// synthesizer's synthesize (any error: nothing). Loads nothing until the first line.
std::unique_ptr<TalkVoice> talk_synthesizer_make(speech::VoiceConfig config, speech::SynthesizerServices services);

// voice_queue_trim: keeps, of each language (compared byte for byte), only the two newest jobs of `queue`
// (oldest first), in their order.
void voice_queue_trim(std::deque<DubJob>& queue);

// clip_resample: `samples` at `rate` brought to kClipRate by linear interpolation (the output's sample i is
// read at input position i × rate / kClipRate, the last input sample standing in for the one after it). Only the
// first kClipMaxSamples of the output are made, so a long line costs no more than a full clip. Called with a
// rate other than 0 and kClipRate.
std::vector<float> clip_resample(std::span<const float> samples, std::uint32_t rate);

// clip_store_put: under the talk room's lock, stores `clip` for (job.line, job.lang) at `now`, replacing one
// stored before, and raises the revision; false (nothing changed) when the line is no longer in the room.
bool clip_store_put(Talk& talk, const DubJob& job, std::shared_ptr<const std::vector<std::uint8_t>> clip,
                    base::SteadyTime now);

}  // namespace tavro::app::sharing
