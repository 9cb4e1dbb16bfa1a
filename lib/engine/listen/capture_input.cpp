/*
 * Chooses the input for an audio source and adapts a live capture to the session's input
 * interface. Recordings are tried first, then phones, and what remains starts a capture. Its
 * blocks and status messages arrive on separate queues, so reading one does not drain the other.
 */
#include "engine/listen/capture_input.h"

#include <utility>

#include "engine/listen/phone_audio.h"
#include "engine/listen/recording_input.h"

namespace tavro::engine {

audio::CaptureConfig capture_config_for(const AudioSource& source, bool dub_capture) {
  audio::CaptureConfig config;
  config.device_name = source.device;
  config.pc_sound = source.kind != AudioSourceKind::Microphone;
  if (source.kind == AudioSourceKind::App) config.app = source.app;
  // For a microphone or a single application `dub_capture` has no effect.
  config.without_own = source.kind == AudioSourceKind::SystemAudio && dub_capture;
  return config;
}

InputStatus input_status_of(const audio::CaptureStatus& status) {
  if (const auto* opened = std::get_if<audio::CaptureStatus::Opened>(&status.message)) {
    return {InputStatus::Started{.channels = opened->channels, .rate = opened->rate, .name = opened->device_name}};
  }
  if (const auto* text = std::get_if<audio::CaptureStatus::Text>(&status.message)) {
    return {InputStatus::Stopped{.message = text->text}};
  }
  // std::get throws on any other alternative, so a new kind of message needs its own branch above.
  const auto& app = std::get<audio::CaptureStatus::AppCapture>(status.message);
  return {InputStatus::AppAudio{.app = app.name, .alone = app.capturing, .denied = false}};
}

AudioRead CaptureInput::audio_input_read() {
  // Only this first receive waits; the rest are taken without waiting, so a reader that fell
  // behind catches up in one call.
  auto first = handle_.frames.recv_for(std::chrono::milliseconds(100), clock_);
  if (!first) {
    if (first.error() == base::RecvError::Closed) return {.ended = true};
    return {};
  }
  AudioRead read;
  read.chunks.push_back(std::move(*first));
  while (auto more = handle_.frames.try_recv()) read.chunks.push_back(std::move(*more));
  return read;
}

std::optional<InputStatus> CaptureInput::audio_input_status() {
  // Hands over one message per call; repeat until it returns nothing to empty the queue.
  auto status = handle_.status.try_recv();
  if (!status) return std::nullopt;
  return input_status_of(*status);
}

Result<std::unique_ptr<AudioInput>> CaptureAudio::audio_capture_open(const AudioSource& source, bool dub_capture) {
  // CaptureInput keeps a reference to this clock, so the clock must outlive the input.
  base::Clock& clock = system_.clock ? *system_.clock : base::system_clock();
  if (auto recording = recording_input_open(source, clock)) return recording;
  if (source.kind == AudioSourceKind::Phones) {
    if (auto phones = phones_input_open(source, clock)) return phones;
    return fail(ErrorKind::Unavailable, "the phones' audio is not available");
  }
  auto capture = TAVRO_TRY(audio::capture_start(capture_config_for(source, dub_capture), system_));
  return std::make_unique<CaptureInput>(std::move(capture), clock);
}

}  // namespace tavro::engine
