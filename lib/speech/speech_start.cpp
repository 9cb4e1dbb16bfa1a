#include "speech/speech_start.h"

namespace tavro::speech {

SpeechResult<StartedSpeech> speech_output_start(const VoiceConfig&) {
  return std::unexpected(SpeechError::unsupported());
}

}  // namespace tavro::speech
