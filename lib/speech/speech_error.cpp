/*
 * Turns a speech error into its display text and into the library-wide Error, which carries that
 * same text.
 */
#include "speech/speech_error.h"

namespace tavro::speech {

std::string SpeechError::display() const {
  switch (kind) {
    case SpeechErrorKind::NoVoice: return "no installed voice speaks " + text;
    case SpeechErrorKind::Unsupported: return "no speech synthesizer on this platform yet";
    case SpeechErrorKind::Device: return "output device: " + text;
    case SpeechErrorKind::DeviceOpen: return "output device would not open: " + open.message;
    case SpeechErrorKind::Synthesis: return "speech synthesis: " + text;
  }
  // Reached only if kind holds a value outside the enumerators, which then reads as a synthesis
  // failure.
  return "speech synthesis: " + text;
}

Error to_error(const SpeechError& error) {
  switch (error.kind) {
    case SpeechErrorKind::NoVoice: return {ErrorKind::NotFound, error.display()};
    case SpeechErrorKind::Unsupported: return {ErrorKind::Unsupported, error.display()};
    case SpeechErrorKind::Device:
    case SpeechErrorKind::DeviceOpen:
    case SpeechErrorKind::Synthesis: break;
  }
  return {ErrorKind::Unavailable, error.display()};
}

// Only the message survives: an error that came in as NotFound leaves to_error as Unavailable.
SpeechError synthesis_error_from(const Error& error) { return SpeechError::synthesis(error.message); }

}  // namespace tavro::speech
