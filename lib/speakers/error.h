// The error of the speakers library: the embedding model failed (Model, with ONNX Runtime's message), or something
// else the library describes itself (Message: a missing model file, an embedding that is not finite).
//
//   auto tracker = tavro::speakers::speaker_tracker_new(model_path, std::nullopt);
//   if (!tracker) log_line("speakers", tracker.error().display());     // "speaker model: ... not found"
//   if (!tracker) return std::unexpected(to_error(tracker.error()));   // across a library boundary
#pragma once

#include <expected>
#include <string>

#include "base/error.h"

namespace tavro::speakers {

struct SpeakerError {
  enum class Kind {
    Model,    // "speaker model failed: {text}": ONNX Runtime failed (environment, options, session, tensors, run)
    Message,  // "speaker model: {text}"
  };

  Kind kind = Kind::Message;
  std::string text;
  ErrorKind cause = ErrorKind::Internal;  // what to_error reports

  static SpeakerError model(const Error& error) { return {Kind::Model, error.message, error.kind}; }
  static SpeakerError message(std::string text, ErrorKind cause = ErrorKind::Internal) {
    return {Kind::Message, std::move(text), cause};
  }

  // display: "speaker model failed: {text}" for Model, "speaker model: {text}" for Message.
  std::string display() const;

  friend bool operator==(const SpeakerError&, const SpeakerError&) = default;
};

template <class T>
using SpeakerResult = std::expected<T, SpeakerError>;

// to_error: the error as a tavro::Error: its display text and `cause`: for Model the runtime's own kind, for
// Message NotFound for a missing model file and Internal for the rest (an embedding that is not finite).
Error to_error(const SpeakerError& error);

}  // namespace tavro::speakers
