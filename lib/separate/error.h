// The error of voice separation: the mask model failed (Model, with ONNX Runtime's message), or something else
// went wrong that the stream describes itself (Message). The display text is what the engine logs and shows.
//
//   auto step = tavro::separate::separation_step(stream, block, out);
//   if (!step) log_line("separate", step.error().display());     // "separation model failed: ..."
//   if (!step) return std::unexpected(to_error(step.error()));   // across a library boundary
#pragma once

#include <expected>
#include <string>

#include "base/error.h"

namespace tavro::separate {

struct SeparateError {
  enum class Kind {
    Model,    // "separation model failed: {text}": ONNX Runtime failed (load, tensors, run, reading masks)
    Message,  // "separation model: {text}": a missing file, masks of the wrong size, an FFT that cannot be planned
  };

  Kind kind = Kind::Message;
  std::string text;                       // ONNX Runtime's message for Model
  ErrorKind cause = ErrorKind::Internal;  // what to_error reports

  // model: a Model error from the runtime library's Error (its message and kind).
  static SeparateError model(const Error& error) { return {Kind::Model, error.message, error.kind}; }
  static SeparateError message(std::string text, ErrorKind cause = ErrorKind::Internal) {
    return {Kind::Message, std::move(text), cause};
  }

  // display: "separation model failed: {text}" for Model, "separation model: {text}" for Message.
  std::string display() const;

  friend bool operator==(const SeparateError&, const SeparateError&) = default;
};

template <class T>
using SeparateResult = std::expected<T, SeparateError>;

// to_error: the error as a tavro::Error: its display text and `cause`: for Model the runtime's own kind, for
// Message NotFound for a missing model file, InvalidInput for a bad layout, the FFT's kind for an FFT that cannot
// be planned, Internal for the rest (masks of the wrong size).
Error to_error(const SeparateError& error);

}  // namespace tavro::separate
