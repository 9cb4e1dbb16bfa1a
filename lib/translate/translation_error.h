// The error of every model call of the translation engine.
//
// A model call fails in one of three ways: the model could not be started or is in a bad state (Server), one
// request failed (Request), or the call was stopped on purpose (Stopped). The display text is what the
// program logs and shows.
//
//   return std::unexpected(TranslationError::request("no logits"));
//   ...
//   if (!answer) log_line("translate", answer.error().display());   // "translation request: no logits"
//   if (!answer) return std::unexpected(to_error(answer.error()));   // across a library boundary
#pragma once

#include <string>

#include "base/error.h"

namespace tavro::translate {

struct TranslationError {
  enum class Kind {
    Server,   // starting or loading the model failed, or it is unusable now
    Request,  // this request failed; the model stays usable
    Stopped,  // the call was stopped (an abort, or a stop flag during loading)
  };

  Kind kind = Kind::Server;
  std::string text;  // a fixed lower-case sentence; empty for Stopped

  static TranslationError server(std::string text) { return {Kind::Server, std::move(text)}; }
  static TranslationError request(std::string text) { return {Kind::Request, std::move(text)}; }
  static TranslationError stopped() { return {Kind::Stopped, {}}; }

  bool is_stopped() const { return kind == Kind::Stopped; }

  // display: "translation server: {text}", "translation request: {text}" or "translation server: stopped".
  std::string display() const;

  friend bool operator==(const TranslationError&, const TranslationError&) = default;
};

// to_error: `error` as a tavro::Error carrying its display text: Server and Request are Unavailable (another
// request, a restart or the cloud may serve), Stopped is Cancelled.
Error to_error(const TranslationError& error);

}  // namespace tavro::translate
