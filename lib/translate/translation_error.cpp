#include "translate/translation_error.h"

namespace tavro::translate {

std::string TranslationError::display() const {
  switch (kind) {
    case Kind::Server:
      return "translation server: " + text;
    case Kind::Request:
      return "translation request: " + text;
    case Kind::Stopped:
      break;
  }
  return "translation server: stopped";
}

}  // namespace tavro::translate
