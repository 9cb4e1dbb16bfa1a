// The program's speech, composed over this system: the sound server's sinks (PulseAudio), the system voices
// (program_system_voices) and the Korean voice. The one place the speech queue's services are made for the program; the
// speech library receives them.
//
//   auto started = program_speech_start(config);   // as speech::speech_output_start(config, program_speech_services())
#pragma once

#include "speech/speech_start.h"
#include "speech/voice_config.h"

namespace tavro::app::engine_host {

// program_speech_services: the sound server's sinks, espeak-ng's voices and the Korean voice
// (korean_speaker_load), which reads Korean when its folder holds the cached predictor and it keeps up with speech.
speech::SpeechServices program_speech_services();

// program_speech_start: speech::speech_output_start(config, program_speech_services()).
speech::SpeechResult<speech::StartedSpeech> program_speech_start(const speech::VoiceConfig& config);

}  // namespace tavro::app::engine_host
