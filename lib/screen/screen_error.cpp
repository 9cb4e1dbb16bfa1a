/*
 * Turns a screen failure into its user-facing text and into the program's general Error, whose
 * message is that same text.
 */
#include "screen/screen_error.h"

namespace tavro::screen {

std::string ScreenError::display() const {
  switch (kind) {
    case ScreenErrorKind::Unsupported: return "no text recognition on this platform yet";
    case ScreenErrorKind::Language: return "the system's text recognition does not read " + detail;
    case ScreenErrorKind::Capture: return "screen capture: " + detail;
    case ScreenErrorKind::Recognition: return "text recognition: " + detail;
  }
  // Reached only by a value outside the enumerators, which then reads like a recognition failure.
  return "text recognition: " + detail;
}

Error to_error(const ScreenError& error) {
  switch (error.kind) {
    case ScreenErrorKind::Unsupported:
    case ScreenErrorKind::Language: return Error{ErrorKind::Unsupported, error.display()};
    case ScreenErrorKind::Capture: return Error{ErrorKind::Unavailable, error.display()};
    // Leaves the switch to share the Internal result below with any value outside the enumerators.
    case ScreenErrorKind::Recognition: break;
  }
  return Error{ErrorKind::Internal, error.display()};
}

}  // namespace tavro::screen
