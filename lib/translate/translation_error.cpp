#include "translate/translation_error.h"

namespace tavro::translate {

std::string TranslationError::display() const {
  switch (kind) {
    case Kind::Server: return "translation server: " + text;
    case Kind::Request: return "translation request: " + text;
    case Kind::Stopped: break;
  }
  return "translation server: stopped";
}

Error to_error(const TranslationError& error) {
  const ErrorKind kind = error.is_stopped() ? ErrorKind::Cancelled : ErrorKind::Unavailable;
  return Error{kind, error.display()};
}

}  // namespace tavro::translate
