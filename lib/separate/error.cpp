/*
 * Builds the display text from the kind and reuses it as the message when to_error converts the
 * error.
 */
#include "separate/error.h"

namespace tavro::separate {

std::string SeparateError::display() const {
  switch (kind) {
    case Kind::Model: return "separation model failed: " + text;
    case Kind::Message: break;
  }
  return "separation model: " + text;
}

Error to_error(const SeparateError& error) { return Error{error.cause, error.display()}; }

}  // namespace tavro::separate
