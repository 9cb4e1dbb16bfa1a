// Audio devices: the input devices (microphones), the output devices (speakers, headphones), a stream that
// records an input device or the sound an output device plays (loopback), and notices of device changes.
// See "platform/processes.h" for how the platform layer is arranged; the Linux implementation (PulseAudio,
// which also serves PipeWire systems) is in "platform/linux/pulse_audio.h", the scripted fake in
// "platform/fake/fake_audio.h".
//
// A stream hands over the samples exactly as the device produces them (interleaved, in the device's own
// format, rate and channel count); converting them is the caller's business.
//
// AppAudio, below, is the other half: the sound of applications. Each application plays through sessions
// (PulseAudio: sink inputs) that carry the process that plays them and a volume of their own; a session's
// sound alone can be recorded. Its Linux implementation is in "platform/linux/pulse_app_audio.h", the fake
// in "platform/fake/fake_app_audio.h".
//
//   std::unique_ptr<tavro::platform::AudioSystem> audio = tavro::platform::pulse_audio_system();
//   auto mic = audio->default_device(tavro::platform::AudioDirection::Input);
//   if (!mic || !*mic) return;                                   // no server, or no microphone
//   auto format = audio->default_format(tavro::platform::AudioDirection::Input, (*mic)->id);
//   auto stream = audio->open_stream(tavro::platform::AudioDirection::Input, (*mic)->id, *format,
//       {.on_data = [](std::span<const std::byte> samples) { /* never block here */ },
//        .on_problem = [](const tavro::platform::StreamProblem& problem) { /* xrun or failure */ }});
//   ...
//   stream->reset();                                             // no callback runs after this returns
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tavro::platform {

// SampleFormat: how one sample of a device buffer is stored (native byte order). I24 is a signed 24-bit
// value held in a 32-bit word.
enum class SampleFormat : std::uint8_t { I8, I16, I24, I32, I64, U8, U16, U24, U32, U64, F32, F64 };

// sample_format_name: "i8", "i16", "i24", "i32", "i64", "u8", "u16", "u24", "u32", "u64", "f32" or "f64".
std::string_view sample_format_name(SampleFormat format);

// sample_bytes: the bytes one sample of the format takes in a buffer (I24 and U24 take a 32-bit word).
std::size_t sample_bytes(SampleFormat format);

// AudioDirection: Input = microphones and other sources of sound; Output = speakers and headphones.
enum class AudioDirection { Input, Output };

// AudioDevice: one device. `id` is the system's stable identifier of the endpoint; `name` is what the user
// sees, empty when the device reports none.
struct AudioDevice {
  std::string id;
  std::string name;

  friend bool operator==(const AudioDevice&, const AudioDevice&) = default;
};

// StreamFormat: what a stream delivers.
struct StreamFormat {
  SampleFormat format = SampleFormat::F32;
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;  // frames per second

  friend bool operator==(const StreamFormat&, const StreamFormat&) = default;
};

// StreamProblem: what a running stream reports besides its data. An xrun (data lost because it was not
// taken in time) leaves the stream running; anything else means the stream has stopped for good.
struct StreamProblem {
  bool xrun = false;
  std::string text;  // the audio system's own description
};

// StreamCallbacks: called on the audio system's own thread, one call at a time per stream. They must not
// block and must not call back into the AudioSystem or destroy their stream.
struct StreamCallbacks {
  // on_data: one delivered buffer, interleaved samples of the stream's format; the bytes are valid only
  // during the call and need not be aligned.
  std::function<void(std::span<const std::byte> samples)> on_data;
  std::function<void(const StreamProblem& problem)> on_problem;
};

// AudioStream: a running stream. Destroying it stops it; once the destructor returns no callback of it
// runs any more, and the callbacks (with what they hold) have been released.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
};

// AudioChange: what changed. Devices: a device came, went or changed; Defaults: the default input or output
// device changed.
enum class AudioChange { Devices, Defaults };

// AudioWatch: a registered change watcher; destroying it unregisters it (no call runs after that).
class AudioWatch {
 public:
  virtual ~AudioWatch() = default;
};

// AudioSystem: the sound devices of this system. Implementations are thread-safe. Failures are errors of
// kind Unavailable whose message is the audio system's own description of the cause.
class AudioSystem {
 public:
  virtual ~AudioSystem() = default;

  // devices: the devices of the direction, in the system's order. Input lists real sources only (never the
  // loopback of an output device). Fails when the audio system cannot be reached or cannot list them.
  [[nodiscard]] virtual Result<std::vector<AudioDevice>> devices(AudioDirection direction) = 0;

  // default_device: the system's default device of the direction; nullopt when there is none. The default
  // input may be a device that `devices` does not list (the user chose the loopback of an output device).
  // Fails when the audio system cannot be reached.
  [[nodiscard]] virtual Result<std::optional<AudioDevice>> default_device(AudioDirection direction) = 0;

  // default_format: the format a stream of that device delivers when nothing is converted: the input
  // device's own format, or for an output device the format of what it plays. Fails with NotFound when
  // there is no such device, and when the audio system cannot be reached.
  [[nodiscard]] virtual Result<StreamFormat> default_format(AudioDirection direction, const std::string& device_id) = 0;

  // open_stream: starts recording the input device `device_id`, or (Output) the sound the output device
  // `device_id` plays, delivering buffers of `format` (normally its default_format) to `callbacks`. The
  // stream does not follow the device elsewhere: when the device goes away the stream reports a problem and
  // stops. Fails when the device is gone, the format cannot be delivered or the audio system refuses; the
  // callbacks are then released without being called.
  [[nodiscard]] virtual Result<std::unique_ptr<AudioStream>> open_stream(AudioDirection direction,
                                                                         const std::string& device_id,
                                                                         const StreamFormat& format,
                                                                         StreamCallbacks callbacks) = 0;

  // watch: calls `on_change` (on the audio system's own thread, under the same rules as StreamCallbacks)
  // whenever devices or defaults change, until the returned watch is destroyed. Fails when the audio system
  // cannot be reached.
  [[nodiscard]] virtual Result<std::unique_ptr<AudioWatch>> watch(
      std::function<void(AudioChange change)> on_change) = 0;
};

// SoundSession: one stream an application plays (a PulseAudio sink input).
struct SoundSession {
  std::string id;         // the server's identifier of the stream; never reused while the server runs
  std::string device_id;  // the output device it plays on (an AudioDevice id)
  std::uint32_t pid = 0;  // the process that plays it; 0 when the server does not know
  std::string binary;     // the executable name the application reports; may be empty
  std::string app_name;   // the name the application gives itself; may be empty
  std::string role;       // its media role ("event" for notification sounds, "music", ...); may be empty
  bool active = false;    // playing now: not paused by the application, and its device not suspended
  float volume = 0;       // linear amplitude of its loudest channel: 1 is 100 %, more when boosted

  friend bool operator==(const SoundSession&, const SoundSession&) = default;
};

// SessionChange: what a session watcher hears. Sessions: a session came, went or changed (volume, pause,
// device); Lost: the connection to the audio system broke (sessions are not followed until the next call
// reconnects).
enum class SessionChange { Sessions, Lost };

// AppAudio: the sound of applications. Implementations are thread-safe. Failures are errors of kind
// Unavailable whose message is the audio system's own description of the cause, unless said otherwise.
class AppAudio {
 public:
  virtual ~AppAudio() = default;

  // sessions: every session of every output device now, in the system's order. Fails when the audio system
  // cannot be reached or cannot list them.
  [[nodiscard]] virtual Result<std::vector<SoundSession>> sessions() = 0;

  // set_volume: sets the session's volume (linear amplitude, clamped to 0..1) keeping the balance between
  // its channels. Fails with NotFound when no session has that id.
  [[nodiscard]] virtual Result<void> set_volume(const std::string& session_id, float volume) = 0;

  // open_session_stream: starts recording the sound of that one session, before its device mixes it with
  // anything else, delivering buffers of `format` (the audio system converts). The stream stops with a
  // problem when the session ends or moves to another device. Fails with NotFound when no session has that
  // id, and when the audio system refuses; the callbacks are then released without being called.
  [[nodiscard]] virtual Result<std::unique_ptr<AudioStream>> open_session_stream(const std::string& session_id,
                                                                                 const StreamFormat& format,
                                                                                 StreamCallbacks callbacks) = 0;

  // watch_sessions: calls `on_change` (on the audio system's own thread, under the rules of StreamCallbacks)
  // whenever sessions change or the connection is lost, until the returned watch is destroyed. Fails when
  // the audio system cannot be reached.
  [[nodiscard]] virtual Result<std::unique_ptr<AudioWatch>> watch_sessions(
      std::function<void(SessionChange change)> on_change) = 0;
};

}  // namespace tavro::platform
