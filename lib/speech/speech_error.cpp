#include "speech/speech_error.h"

namespace tavro::speech {

std::string speech_error_message(const SpeechError& error) {
  switch (error.kind) {
    case SpeechErrorKind::NoVoice: return "no installed voice speaks " + error.text;
    case SpeechErrorKind::Unsupported: return "no speech synthesizer on this platform yet";
    case SpeechErrorKind::Device: return "output device: " + error.text;
    case SpeechErrorKind::DeviceOpen: return "output device would not open: " + error.open.message;
    case SpeechErrorKind::Synthesis: return "speech synthesis: " + error.text;
  }
  return "speech synthesis: " + error.text;
}

SpeechError synthesis_error_from(const Error& error) { return SpeechError::synthesis(error.message); }

}  // namespace tavro::speech
