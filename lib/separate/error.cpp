#include "separate/error.h"

namespace tavro::separate {

std::string separate_error_fmt(const SeparateError& error) {
  switch (error.kind) {
    case SeparateError::Kind::Model: return "separation model failed: " + error.text;
    case SeparateError::Kind::Message: break;
  }
  return "separation model: " + error.text;
}

Error to_error(const SeparateError& error) { return Error{error.cause, separate_error_fmt(error)}; }

}  // namespace tavro::separate
