#include "speakers/error.h"

namespace tavro::speakers {

std::string speaker_error_fmt(const SpeakerError& error) {
  switch (error.kind) {
    case SpeakerError::Kind::Model: return "speaker model failed: " + error.text;
    case SpeakerError::Kind::Message: break;
  }
  return "speaker model: " + error.text;
}

Error to_error(const SpeakerError& error) { return Error{error.cause, speaker_error_fmt(error)}; }

}  // namespace tavro::speakers
