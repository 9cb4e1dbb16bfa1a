// The one error type of the recognition library: four kinds, each with its fixed display form.
//
// The kind tells a loader whether another accelerator could help: Read and Model come from the files and fail
// the same way everywhere; Inference and Message may be particular to one accelerator or one start.
//
//   return std::unexpected(tavro::asr::AsrError::model("vocab.txt has no <blk> token"));
//   ...
//   if (!words) log_line("tavro-asr", words.error().display());   // "unexpected model: vocab.txt has no <blk> token"
//   if (!words) return std::unexpected(tavro::asr::to_error(words.error()));   // across a library boundary
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "base/error.h"

namespace tavro::asr {

struct AsrError {
  enum class Kind : std::uint8_t {
    Read,       // "cannot read {text}: {cause}": a file or folder that cannot be read
    Model,      // "unexpected model: {text}": model files that do not fit, or a request the model cannot serve
    Inference,  // "inference failed: {text}": ONNX Runtime failed (creating a session, a run, an output)
    Message,    // "{text}": everything else (the speech server's start and requests)
  };

  Kind kind = Kind::Message;
  std::string text;   // Read: the path; Model: the detail; Inference: the runtime's error; Message: the text
  std::string cause;  // Read: the system's description of the failure; empty for the other kinds

  static AsrError read(std::string path, std::string cause) { return {Kind::Read, std::move(path), std::move(cause)}; }
  static AsrError model(std::string detail) { return {Kind::Model, std::move(detail), {}}; }
  static AsrError inference(std::string runtime_error) { return {Kind::Inference, std::move(runtime_error), {}}; }
  static AsrError inference(const Error& runtime_error) { return inference(runtime_error.message); }
  static AsrError message(std::string text) { return {Kind::Message, std::move(text), {}}; }

  // display: the fixed form of the kind, as listed at Kind.
  std::string display() const;

  friend bool operator==(const AsrError&, const AsrError&) = default;
};

template <class T>
using AsrResult = std::expected<T, AsrError>;

// to_error: `error` as a tavro::Error carrying its display text: Read is Io, Model is InvalidInput, Inference
// and Message are Unavailable.
Error to_error(const AsrError& error);

}  // namespace tavro::asr
