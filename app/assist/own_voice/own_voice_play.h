// Speaking one text in the user's own voice, chunk by chunk as the synthesis makes them: recognition is
// hushed from just before the first chunk is queued until the output has played the last (and the hush's
// tail after it), so that the program does not caption its own speech as the user's; a speaker let go stops
// queueing at the next chunk.
//
//   core::ReadAloudShared& shared = *reader->shared;        // shared with the reader's handle
//   read_aloud_speak_own(synthesize, "Hello.", output, shared, hush, clock);   // on "my-speech-voice"
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "core/state/my_speech.h"
#include "engine/own_sound/hush.h"
#include "speech/audio_chunk.h"
#include "speech/speech_error.h"
#include "speech/speech_queue.h"
#include "speech/voice_config.h"

namespace tavro::app::assist {

// OwnVoiceSynthesize: the own-voice synthesis of `text`, each chunk handed to the sink as it is made, one
// after the other on the calling thread (speech::own_voice_speak over a loaded voice).
using OwnVoiceSynthesize =
    std::function<speech::SpeechResult<void>(std::string_view text, const speech::ChunkSink& sink)>;

// OwnVoiceChunkPlay: the synthesis's sink for one text, over references valid while that text is spoken.
// For each chunk: the stop flag is read under the state's lock (and only that is done under it); once it is
// set the chunk is dropped; otherwise the first chunk takes the text's one hush hold into `slot` before it
// is queued, and every chunk goes to `output`, whether it takes it or not. The chunk is freed in every case.
class OwnVoiceChunkPlay {
 public:
  OwnVoiceChunkPlay(core::ReadAloudShared& state, std::optional<engine::HushGuard>& slot,
                    const std::shared_ptr<engine::Hush>& hush, base::Clock& clock, speech::LinePlayer& output)
      : state_(&state), slot_(&slot), hush_(&hush), clock_(&clock), output_(&output) {}

  void operator()(speech::AudioChunk chunk) const;

 private:
  core::ReadAloudShared* state_;
  std::optional<engine::HushGuard>* slot_;
  const std::shared_ptr<engine::Hush>* hush_;
  base::Clock* clock_;
  speech::LinePlayer* output_;
};

// read_aloud_speak_own: speaks `text` through `synthesize` into `output` with an OwnVoiceChunkPlay over an empty
// hush slot; a synthesis failure is dropped without a word. When a hold was taken, waits until the output
// has played what was queued (or stopped) and then ends the hold; when none was (let go before the first
// chunk, or a text without audio), returns at once.
void read_aloud_speak_own(const OwnVoiceSynthesize& synthesize, std::string_view text, speech::LinePlayer& output,
                          core::ReadAloudShared& state, const std::shared_ptr<engine::Hush>& hush, base::Clock& clock);

}  // namespace tavro::app::assist
