// Starting the speaking engine of whisper mode, of the viewing dub and of the quick phrases.
//
// No synthesizer speaks on this platform yet, so every start fails with the Unsupported error; its users
// already turn that failure into the pages' notices and refusals, and go on without speech.
//
//   auto started = speech_output_start(config);
//   if (!started) notify(speech_error_message(started.error()));   // "no speech synthesizer on this platform yet"
//   else publish(started->output, started->counters, started->rotation);
#pragma once

#include <memory>

#include "speech/speech_error.h"
#include "speech/speech_output.h"
#include "speech/voice_config.h"
#include "speech/voice_rotation.h"

namespace tavro::speech {

// StartedSpeech: a running speaking engine and the parts of it others read.
struct StartedSpeech {
  std::shared_ptr<SpeechOutput> output;      // never null
  std::shared_ptr<SpeechCounters> counters;  // its counters, or none
  std::shared_ptr<VoiceRotation> rotation;   // its voice per speaker (config.per_speaker), or none
};

// speech_output_start: starts the speaking engine for `config`. Fails with SpeechError::unsupported() on
// every platform so far.
SpeechResult<StartedSpeech> speech_output_start(const VoiceConfig& config);

}  // namespace tavro::speech
