/*
 * Formats an AsrError as text and maps it to the general Error, whose message is that same text.
 */
#include "asr/error.h"

namespace tavro::asr {

std::string AsrError::display() const {
  switch (kind) {
    case Kind::Read: return "cannot read " + text + ": " + cause;
    case Kind::Model: return "unexpected model: " + text;
    case Kind::Inference: return "inference failed: " + text;
    case Kind::Message: return text;
  }
  // Reached only when kind holds a value outside its enumerators.
  return text;
}

Error to_error(const AsrError& error) {
  ErrorKind kind = ErrorKind::Unavailable;
  switch (error.kind) {
    case AsrError::Kind::Read: kind = ErrorKind::Io; break;
    case AsrError::Kind::Model: kind = ErrorKind::InvalidInput; break;
    // Both keep the Unavailable set before the switch.
    case AsrError::Kind::Inference:
    case AsrError::Kind::Message: break;
  }
  return Error{kind, error.display()};
}

}  // namespace tavro::asr
