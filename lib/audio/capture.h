// Audio capture: one sound source (the microphone, the PC's sound, the PC's sound without the program's own,
// or one application's sound) as a stream of 512-sample mono 16 kHz blocks.
//
// capture_start runs the capture on its own thread, "tavro-audio", which opens the source, reports what it
// opened, keeps the 16 kHz timeline flowing with silence while the source delivers nothing, reopens the source
// when it fails or the default device changes (waiting 250 ms, 500 ms, 1 s, then every check interval between
// failed attempts), follows a chosen application when it closes, moves or runs again, and ends on Stop. The
// owner talks to it only through the handle's three channels: blocks on `frames`, CaptureStatus messages on
// `status`, and CaptureControl messages on `control`. Dropping the handle stops the capture and joins its
// thread.
//
//   tavro::audio::CaptureSystem system{.audio = audio_system};   // the platform's devices
//   auto capture = tavro::audio::capture_start({.device_name = "usb mic"}, system);
//   if (!capture) return std::unexpected(capture.error());      // "failed to start the audio thread"
//   while (auto block = capture->frames.recv()) engine.feed(*block);
//   if (auto s = capture->status.try_recv()) show(*s);          // Opened, Text or AppCapture
//   std::uint64_t lost = tavro::audio::capture_dropped(*capture);
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "audio/error.h"
#include "audio/frames.h"
#include "audio/source.h"
#include "base/channel.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/thread.h"
#include "platform/audio.h"

namespace tavro::audio {

// CaptureConfig: one capture's configuration.
struct CaptureConfig {
  // The device to use: the first whose name contains this text (trimmed, compared in lower case); none or
  // blank means the system's default device. Only with none does the capture follow default changes.
  std::optional<std::string> device_name;
  // The application (its executable name) whose sound is captured; used with pc_sound. Needs an AppSound.
  std::optional<std::string> app;
  // The interval of the capture's checks (application, default device) and its longest wait between reopen
  // attempts. Must be positive.
  base::Duration check_every = std::chrono::seconds(2);
  std::size_t capacity = 312;  // frames channel capacity in blocks (0 counts as 1); 312 is just under 10 s
  bool pc_sound = false;       // capture what an output device plays instead of an input device
  bool without_own = false;    // with pc_sound: the PC's sound without the program's own (needs an AppSound)
};

// CaptureSystem: what a capture runs on.
struct CaptureSystem {
  std::shared_ptr<platform::AudioSystem> audio;  // the devices; required
  std::shared_ptr<AppSound> app_sound;           // application sound; none: not available
  base::Clock* clock = &base::system_clock();    // must outlive the capture
};

// CaptureStatus: the messages a capture sends its owner.
struct CaptureStatus {
  struct Opened {  // sent after every successful open
    std::string device_name;
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    friend bool operator==(const Opened&, const Opened&) = default;
  };
  struct Text {  // why the source is being reopened, or the error that keeps it closed
    std::string text;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct AppCapture {  // an application source: whether its own sound is captured, and its display name
    bool capturing = false;
    std::string name;
    friend bool operator==(const AppCapture&, const AppCapture&) = default;
  };
  std::variant<Opened, Text, AppCapture> message;

  friend bool operator==(const CaptureStatus&, const CaptureStatus&) = default;
};

// CaptureHandle: a running capture, owned by whoever started it. Movable, not copyable; destroying it (or
// assigning over it) is capture_stop.
class CaptureHandle {
 public:
  CaptureHandle(CaptureHandle&& other) noexcept = default;
  CaptureHandle& operator=(CaptureHandle&& other) noexcept;
  CaptureHandle(const CaptureHandle&) = delete;
  CaptureHandle& operator=(const CaptureHandle&) = delete;
  ~CaptureHandle();

  base::Receiver<Block> frames;          // 512 samples at 16 kHz each; closed once the capture has ended
  base::Receiver<CaptureStatus> status;  // closed once the capture's thread has ended
  base::Sender<CaptureControl> control;

 private:
  CaptureHandle() = default;
  friend Result<CaptureHandle> capture_start(CaptureConfig config, CaptureSystem system);
  friend void capture_stop(CaptureHandle& handle);
  friend std::uint64_t capture_dropped(const CaptureHandle& handle);

  DroppedCounter dropped_;
  base::Thread thread_;
};

// capture_start: starts the capture thread "tavro-audio". It opens nothing itself: problems with the source
// reach the owner as CaptureStatus::Text. Fails with InvalidInput "there is no audio system" without
// system.audio, InvalidInput "the check interval must be positive" for a check_every of 0 or less, and
// Unavailable "failed to start the audio thread" when the thread cannot start.
[[nodiscard]] Result<CaptureHandle> capture_start(CaptureConfig config, CaptureSystem system);

// capture_stop: sends Stop and waits for the thread to end (within about 50 ms, or at once while it waits to
// reopen). Once the thread has been joined, a further stop only sends.
void capture_stop(CaptureHandle& handle);

// capture_dropped: the 512-sample blocks thrown away since the capture started because the frames channel
// was full or closed. Safe from any thread.
std::uint64_t capture_dropped(const CaptureHandle& handle);

// DeviceEntry: one device as the settings list it.
struct DeviceEntry {
  std::string name;
  bool is_default = false;

  friend bool operator==(const DeviceEntry&, const DeviceEntry&) = default;
};

// audio_device_names: the output devices (outputs) or input devices, in the system's order, with the
// system's default marked (none marked when there is no default or it cannot be read); devices without a
// name are left out. Fails with System when the devices cannot be listed.
[[nodiscard]] AudioResult<std::vector<DeviceEntry>> audio_device_names(platform::AudioSystem& audio, bool outputs);

// process_loopback_supported: whether the PC's sound without the program's own can be captured:
// app_sound->loopback_supported(), probed once per AppSound; false without one. Never fails.
bool process_loopback_supported(AppSound* app_sound);

// set_voice_capture: stores the microphone's voice mode (the setting mic_processing is "voice"); opening the
// microphone does not depend on it.
void set_voice_capture(bool on);

}  // namespace tavro::audio
