// The session's audio input over the program's audio capture ("audio/capture.h"): the AudioCapture that the
// engine host gives a session. It opens every kind of AudioSource: the capture kinds start a capture, the
// recordings and the phones open their own inputs ("engine/listen/recording_input.h", "engine/listen/phone_audio.h").
//
//   auto capture = std::make_shared<CaptureAudio>(audio::CaptureSystem{.audio = audio_system});
//   services.audio = capture;
//   // the listening thread: capture->audio_capture_open(config.audio_source, config.dub_capture)
#pragma once

#include <memory>
#include <string>

#include "audio/capture.h"
#include "engine/services/audio_input.h"

namespace tavro::engine {

// capture_config_for: the capture of `source`: its device (none: the default), the PC's sound for SystemAudio
// and App (App with its application), without the program's own sound when `dub_capture` asks for it, and
// the capture's usual queue of 312 blocks.
audio::CaptureConfig capture_config_for(const AudioSource& source, bool dub_capture);

// input_status_of: the capture's message as the session sees it: Opened is Started {channels, rate, device};
// Text (why the source is reopened, or the error that keeps it closed) is Stopped; AppCapture is AppAudio
// {name, alone = whether only that application's own sound is captured, not denied}.
InputStatus input_status_of(const audio::CaptureStatus& status);

// CaptureInput: a running capture; dropping it stops the capture and joins its thread.
class CaptureInput final : public AudioInput {
 public:
  CaptureInput(audio::CaptureHandle handle, base::Clock& clock) : handle_(std::move(handle)), clock_(clock) {}
  explicit CaptureInput(audio::CaptureHandle handle) : CaptureInput(std::move(handle), base::system_clock()) {}

  // audio_input_read: waits up to 100 ms for a block; then that block and every one already waiting. Nothing
  // when none came in time; the end mark once the capture's queue has closed.
  AudioRead audio_input_read() override;
  std::optional<InputStatus> audio_input_status() override;
  std::optional<std::uint64_t> dropped_blocks() const override { return audio::capture_dropped(handle_); }

  // handle: the capture's channels (blocks, status, control).
  audio::CaptureHandle& handle() { return handle_; }

 private:
  audio::CaptureHandle handle_;
  base::Clock& clock_;
};

class CaptureAudio final : public AudioCapture {
 public:
  explicit CaptureAudio(audio::CaptureSystem system) : system_(std::move(system)) {}

  // audio_capture_open: a CaptureInput started with capture_config_for for the capture kinds (fails with the
  // capture's error: "there is no audio system", "failed to start the audio thread"; problems of the source
  // itself reach the input's status instead); a recording's input, started now, on the system's clock; a
  // phones input (fails with Unavailable "the phones' audio is not available" without a buffer).
  [[nodiscard]] Result<std::unique_ptr<AudioInput>> audio_capture_open(const AudioSource& source,
                                                                       bool dub_capture) override;

 private:
  audio::CaptureSystem system_;
};

}  // namespace tavro::engine
