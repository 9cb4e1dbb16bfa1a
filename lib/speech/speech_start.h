// Starting the speech queue that reads aloud into earphones, of the viewing dub and of the quick phrases.
//
//   auto started = speech_output_start(config, services);   // the program composes `services` over its system
//   if (!started) notify(started.error().display());   // "no installed voice speaks fr"
//   else publish(started->output, started->counters, started->rotation);
#pragma once

#include <memory>

#include "base/clock.h"
#include "platform/playback.h"
#include "platform/system_voices.h"
#include "speech/korean_speaker.h"
#include "speech/speech_error.h"
#include "speech/speech_output.h"
#include "speech/voice_config.h"
#include "speech/voice_rotation.h"

namespace tavro::speech {

// StartedSpeech: a running speech queue and the parts of it others read.
struct StartedSpeech {
  std::shared_ptr<SpeechOutput> output;      // never null
  std::shared_ptr<SpeechCounters> counters;  // its counters, or none
  std::shared_ptr<VoiceRotation> rotation;   // its voice per speaker (config.per_speaker), or none
};

// SpeechServices: what a queue speaks with.
struct SpeechServices {
  std::shared_ptr<platform::AudioPlayback> playback;  // never null
  std::shared_ptr<platform::SystemVoices> system;     // never null
  KoreanVoiceLoad korean;                             // empty: the Korean voice never loads
  base::Clock* clock = &base::system_clock();
};

// speech_output_start: starts the speech queue for `config`. Without a cloud voice, a language no voice
// speaks fails with NoVoice (the language as given), and a failure to list the system's voices is passed on;
// then the output device's errors (Device, DeviceOpen), and Device with the system's text when the worker
// cannot start. With config.per_speaker, the queue gives each speaker a voice of the language (the configured
// one first) when the language has two or more. Returns once the device is open and the worker runs.
SpeechResult<StartedSpeech> speech_output_start(const VoiceConfig& config, const SpeechServices& services);

}  // namespace tavro::speech
