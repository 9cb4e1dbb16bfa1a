// The session's audio input: the opened input that the session loop, the watcher and the loading-time keeper
// read with the same two operations. Where its sound comes from is AudioSource ("engine/records/audio_source.h").
//
// Every kind yields chunks of mono 32-bit float samples at 16 kHz (512 samples for recordings and phones; a
// capture's blocks as it delivers them) and a small stream of status messages. Reads never block for more than
// about 100 ms, so a reader checks its flags at least ten times a second.
//
//   auto input = capture.audio_capture_open(config.audio_source, config.dub_capture);   //
//   "engine/listen/capture_input.h" if (!input) return std::unexpected(input.error());        // e.g. "no audio device
//   found" while (auto status = (*input)->audio_input_status()) relay(*status); AudioRead read =
//   (*input)->audio_input_read(); if (read.ended) reopen();                                 // only a live capture ends
//   for (auto& chunk : read.chunks) feed(chunk);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/error.h"
#include "engine/records/audio_source.h"

namespace tavro::engine {

// InputStatus: a status message of an input. Started and Stopped are the first two kinds; Permission is the
// wait for the recording permission; AppAudio is the report about one application's sound.
struct InputStatus {
  struct Started {
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::string name;  // "recording", "phones", or the captured device's name
    friend bool operator==(const Started&, const Started&) = default;
  };
  struct Stopped {
    std::string message;
    friend bool operator==(const Stopped&, const Stopped&) = default;
  };
  struct Permission {
    bool system = false;  // the PC's sound; false: the microphone
    bool denied = false;
    bool phone = false;
    friend bool operator==(const Permission&, const Permission&) = default;
  };
  struct AppAudio {
    std::string app;
    bool alone = false;
    bool denied = false;
    friend bool operator==(const AppAudio&, const AppAudio&) = default;
  };
  std::variant<Started, Stopped, Permission, AppAudio> message;

  friend bool operator==(const InputStatus&, const InputStatus&) = default;
};

// AudioRead: what one read gives: chunks in order (possibly none), or the end mark of a closed live capture.
struct AudioRead {
  std::vector<std::vector<float>> chunks;
  bool ended = false;
};

// AudioInput: an opened input; dropping it stops and releases what it holds (a capture's thread). Used by the
// reading thread only. The defaults are those of an input that has nothing: it ended, it has no status.
class AudioInput {
 public:
  virtual ~AudioInput() = default;

  // audio_input_read: the chunks that are due, waiting at most about 100 ms; the end mark when a live capture
  // closed.
  virtual AudioRead audio_input_read() { return {.ended = true}; }

  // audio_input_status: the next status message, or none; never waits.
  virtual std::optional<InputStatus> audio_input_status() { return std::nullopt; }

  // dropped_blocks: for a live capture, the 512-sample blocks it threw away because its queue was full; none
  // for every other input.
  virtual std::optional<std::uint64_t> dropped_blocks() const { return std::nullopt; }

  // phone_ids: for a phones input, the phone id of each chunk of the last read (0: no phone); empty otherwise.
  virtual std::span<const std::uint32_t> phone_ids() const { return {}; }
};

// AudioCapture: opens a session's input.
class AudioCapture {
 public:
  virtual ~AudioCapture() = default;

  // audio_capture_open: the running input for `source`; `dub_capture` (leave out own) asks the PC's sound
  // without the program's own. Fails with the capture's error; nothing is left open then.
  [[nodiscard]] virtual Result<std::unique_ptr<AudioInput>> audio_capture_open(const AudioSource& source,
                                                                               bool dub_capture) = 0;
};

}  // namespace tavro::engine
