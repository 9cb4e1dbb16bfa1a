#include "audio/error.h"

namespace tavro::audio {

std::string AudioError::display() const {
  switch (kind) {
    case AudioErrorKind::NoDevice: return "no audio device found";
    case AudioErrorKind::NoMatch: return "no audio device matching \"" + detail + "\"";
    case AudioErrorKind::UnsupportedRate: return "unsupported device sample rate " + detail + " Hz";
    case AudioErrorKind::UnsupportedFormat: return "unsupported device sample format " + detail;
    case AudioErrorKind::System: return "audio system error: " + detail;
    case AudioErrorKind::AppSound: return "app sound: " + detail;
    case AudioErrorKind::PcSoundWithoutOwn: return "the PC's sound without Tavro's own: " + detail;
  }
  return "audio system error: " + detail;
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
  return Error{kind, error.display()};
}

}  // namespace tavro::audio
