/*
 * Puts a SpeakerError into words and hands it on, with its cause, as the program's general Error.
 */
#include "speakers/error.h"

namespace tavro::speakers {

std::string SpeakerError::display() const {
  switch (kind) {
    case Kind::Model: return "speaker model failed: " + text;
    case Kind::Message: break;
  }
  return "speaker model: " + text;
}

Error to_error(const SpeakerError& error) { return Error{error.cause, error.display()}; }

}  // namespace tavro::speakers
