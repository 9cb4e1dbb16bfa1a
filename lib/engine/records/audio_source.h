// Where a live session's sound comes from, as its configuration names it: the kind of source and what that
// kind reads. The opened input that the session reads is AudioInput ("engine/services/audio_input.h").
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavro::engine {

class PhoneAudio;  // "engine/listen/phone_audio.h"

// Samples: a shared, read-only block of 16 kHz mono samples (a recording handed to the session).
using Samples = std::shared_ptr<const std::vector<float>>;

// AudioSourceKind: what a session listens to. The first three are live capture; the rest replay audio that
// the program already holds or that phones stream to it.
enum class AudioSourceKind : std::uint8_t {
  Microphone = 0,
  SystemAudio = 1,     // the PC's sound
  App = 2,             // one application's sound
  Recording = 3,       // `recording`, paced, then silence for ever
  RecordingLoop = 4,   // `recording` again and again, `gap` of silence between
  RecordingToEnd = 5,  // `recording` paced when `paced`, then about 2 s of silence and the end of the recording
  Phones = 6,          // what the phones stream into `phones`
};

// AudioSource: the source and what it needs. Capture kinds read `device` (none: the system's default) and, with
// App, `app`; the recording kinds read `recording` (and `gap`, `paced`); Phones reads `phones`.
struct AudioSource {
  AudioSourceKind kind = AudioSourceKind::Microphone;
  std::optional<std::string> device;  // the device to open; none: the system's default
  std::optional<std::string> app;     // with App: the application whose sound is captured
  Samples recording;
  std::chrono::nanoseconds gap{0};  // with RecordingLoop
  bool paced = true;                // with RecordingToEnd
  std::shared_ptr<PhoneAudio> phones;

  friend bool operator==(const AudioSource&, const AudioSource&) = default;
};

// is_capture_source: true for Microphone, SystemAudio and App.
bool is_capture_source(const AudioSource& source);

// source_needs_own_thread: true for the kinds whose recognition runs on a thread of its own beside the
// listening thread while the input is open (one application's sound).
bool source_needs_own_thread(const AudioSource& source);

}  // namespace tavro::engine
