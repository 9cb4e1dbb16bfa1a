// A recognizer that the host platform provides for a session: it listens by itself and reports partial texts,
// finished lines and language changes. With one in its configuration a session runs the caption pipeline, and
// the listening thread runs the restart loop (Boost::recognizer_restart_loop) with it instead of local models.
// The desktop program never sets one; the session exists for hosts that do. Every text and code the host
// reports is outside input: the loop trims the texts and maps the codes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/error.h"

namespace tavro::engine {

// StreamEvent: one report of a running recognition; each kind carries one text.
struct StreamEvent {
  enum class Kind : std::uint8_t {
    Partial = 0,      // the text so far
    Final = 1,        // a finished line
    Stopped = 2,      // a recoverable error: the session starts the recognizer again
    Failed = 3,       // an unrecoverable error: the session ends
    Language = 4,     // the code of the language it now listens in
    Unsupported = 5,  // the code of a language it heard but will not transcribe
  };
  Kind kind = Kind::Partial;
  std::string text;

  friend bool operator==(const StreamEvent&, const StreamEvent&) = default;
};

// RecognitionStream: a running recognition; dropping it stops it.
class RecognitionStream {
 public:
  virtual ~RecognitionStream() = default;
  // next_event: the next report, or none when `longest_wait` passed without one.
  virtual std::optional<StreamEvent> next_event(base::Duration longest_wait) = 0;
};

// SystemAudio: the platform's sound, mono 32-bit floats at 16 kHz.
class SystemAudio {
 public:
  virtual ~SystemAudio() = default;
  // receive: the next block, none when `longest_wait` passed, or the capture's error (Unavailable).
  [[nodiscard]] virtual Result<std::optional<std::vector<float>>> receive(base::Duration longest_wait) = 0;
};

class SystemRecognizer {
 public:
  virtual ~SystemRecognizer() = default;
  // start: a stream listening in `language` and for `others`; null when the recognizer is not available; the
  // host's error (Unavailable) otherwise.
  [[nodiscard]] virtual Result<std::unique_ptr<RecognitionStream>> start(std::string_view language,
                                                                         std::span<const std::string> others) {
    (void)language;
    (void)others;
    return nullptr;
  }
  virtual bool is_available() { return false; }
  // name: what the status listening shows.
  virtual std::string name() const { return "system recognizer"; }
  // open_audio: the sound the recognizer hears, for phone Boost; null when the platform gives none.
  [[nodiscard]] virtual Result<std::unique_ptr<SystemAudio>> open_audio() { return nullptr; }
};

}  // namespace tavro::engine
