// ScreenError: the failure of reading the screen: no recogniser in this build, a language the recogniser
// has no model for (with the caller's tag unchanged), a capture that failed, or a recognition that failed.
//
//   auto engine = screen::ocr_engine_for_language("ko-KR");
//   if (!engine) notice(engine.error().display());   // "the system's text recognition does not read ko-KR"
#pragma once

#include <expected>
#include <string>

#include "base/error.h"

namespace tavro::screen {

enum class ScreenErrorKind { Unsupported, Language, Capture, Recognition };

struct ScreenError {
  ScreenErrorKind kind = ScreenErrorKind::Recognition;
  std::string detail;  // the tag (Language) or the cause's text (Capture, Recognition)

  // display: "no text recognition on this platform yet", "the system's text recognition does not read {tag}",
  // "screen capture: {detail}" or "text recognition: {detail}".
  std::string display() const;
};

template <typename T>
using ScreenResult = std::expected<T, ScreenError>;

[[nodiscard]] inline std::unexpected<ScreenError> screen_fail(ScreenErrorKind kind, std::string detail = {}) {
  return std::unexpected(ScreenError{kind, std::move(detail)});
}

// to_error: the error with display()'s text; a missing model is Unsupported, a capture Unavailable.
Error to_error(const ScreenError& error);

}  // namespace tavro::screen
