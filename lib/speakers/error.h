// The error of the speakers library: the embedding model failed (Model, with ONNX Runtime's message), or something
// else the library describes itself (Message: a missing model file, an embedding that is not finite).
//
//   auto tracker = tavro::speakers::speaker_tracker_new(model_path, std::nullopt);
//   if (!tracker) log_line("speakers", speaker_error_fmt(tracker.error()));   // "speaker model: ... not found"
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

  friend bool operator==(const SpeakerError&, const SpeakerError&) = default;
};

template <class T>
using SpeakerResult = std::expected<T, SpeakerError>;

// speaker_error_fmt: "speaker model failed: {text}" for Model, "speaker model: {text}" for Message.
std::string speaker_error_fmt(const SpeakerError& error);

// to_error: the error as a tavro::Error: its display text and `cause`.
Error to_error(const SpeakerError& error);

}  // namespace tavro::speakers
