#include "audio/error.h"

namespace tavro::audio {

std::string audio_error_fmt(const AudioError& error) {
  switch (error.kind) {
    case AudioErrorKind::NoDevice: return "no audio device found";
    case AudioErrorKind::NoMatch: return "no audio device matching \"" + error.detail + "\"";
    case AudioErrorKind::UnsupportedRate: return "unsupported device sample rate " + error.detail + " Hz";
    case AudioErrorKind::UnsupportedFormat: return "unsupported device sample format " + error.detail;
    case AudioErrorKind::System: return "audio system error: " + error.detail;
    case AudioErrorKind::AppSound: return "app sound: " + error.detail;
    case AudioErrorKind::PcSoundWithoutOwn: return "the PC's sound without Tavro's own: " + error.detail;
  }
  return "audio system error: " + error.detail;
}

Error to_error(const AudioError& error) {
  ErrorKind kind = ErrorKind::Unavailable;
  switch (error.kind) {
    case AudioErrorKind::NoDevice:
    case AudioErrorKind::NoMatch: kind = ErrorKind::NotFound; break;
    case AudioErrorKind::UnsupportedRate:
    case AudioErrorKind::UnsupportedFormat: kind = ErrorKind::Unsupported; break;
    default: break;
  }
  return Error{kind, audio_error_fmt(error)};
}

}  // namespace tavro::audio
