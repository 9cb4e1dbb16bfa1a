/*
 * Turns a VolumeError into readable text and into the general Error, where both kinds become
 * ErrorKind::Unavailable.
 */
#include "duck/session_volumes.h"

namespace tavro::duck {

std::string VolumeError::display() const {
  switch (kind) {
    case Kind::Unavailable: return "the sound session is not available";
    case Kind::Message: break;
  }
  return text;
}

Error to_error(const VolumeError& error) { return Error{ErrorKind::Unavailable, error.display()}; }

}  // namespace tavro::duck
