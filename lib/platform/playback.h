// Playing sound on an output device: the devices with their facts (presence, the default, what kind of
// device it is), and two kinds of stream that play on exactly one device and never move to another, so that
// a lost device is reported instead of heard elsewhere:
// - a render stream in the device's own sample format, driven from the caller's thread: it asks how many
//   frames there is room for, writes them, and is told when room has grown;
// - a converted stream of 32-bit float samples that the audio system converts to the device's format,
//   filled from the audio system's own thread.
// The Linux implementation (PulseAudio sinks) is in "platform/linux/pulse_playback.h", the scripted fake in
// "platform/fake/fake_playback.h".
//
//   auto playback = tavro::platform::pulse_playback();
//   auto format = playback->device_format("alsa_output.usb-headset");       // the sink's own format
//   auto stream = playback->open_render(id, *format, [&] { wake_writer(); });
//   auto room = (*stream)->room();                                           // frames that fit now
//   (*stream)->write(bytes_of_room_frames);
//   (*stream)->start();
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "platform/audio.h"

namespace tavro::platform {

// DeviceClass: what kind of output a device is. Personal: headphones, headsets, handsets and hands-free
// sets, heard by one person; Loudspeaker: heard by the room; Unclassified: the device does not say.
enum class DeviceClass : std::uint8_t { Personal = 0, Loudspeaker = 1, Unclassified = 2 };

// PlaybackFailure: why a device or a stream refused. `code` is the audio system's own number for the
// failure (0 when it has none); `busy` is true when another application or stream holds the device.
struct PlaybackFailure {
  std::string text;
  std::uint32_t code = 0;
  bool busy = false;

  friend bool operator==(const PlaybackFailure&, const PlaybackFailure&) = default;
};

template <class T>
using PlaybackResult = std::expected<T, PlaybackFailure>;

// DeviceEncoding: how the device stores a sample. All little-endian; S24 is packed in three bytes. Other is
// every format a render stream is not offered in (8-bit, companded, big-endian, 24 bits in a 32-bit word,
// 64-bit float, ...).
enum class DeviceEncoding : std::uint8_t { F32, S16, S24, S32, Other };

// Speaker bits of DeviceFormat::speakers.
inline constexpr std::uint32_t kSpeakerFrontLeft = 1u << 0;
inline constexpr std::uint32_t kSpeakerFrontRight = 1u << 1;
inline constexpr std::uint32_t kSpeakerFrontCenter = 1u << 2;
inline constexpr std::uint32_t kSpeakerLowFrequency = 1u << 3;
inline constexpr std::uint32_t kSpeakerRearLeft = 1u << 4;
inline constexpr std::uint32_t kSpeakerRearRight = 1u << 5;
inline constexpr std::uint32_t kSpeakerOther = 1u << 31;  // any other position

// DeviceFormat: a device's own format. `speakers` holds a bit for each position the channels are placed at
// (0: the channels have no positions).
struct DeviceFormat {
  DeviceEncoding encoding = DeviceEncoding::F32;
  std::string name;  // the audio system's name of the sample format, e.g. "s24-32le"
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;
  std::uint32_t speakers = 0;

  friend bool operator==(const DeviceFormat&, const DeviceFormat&) = default;
};

// RenderStream: plays on one device in its own format; called from one thread at a time. A stream is
// created stopped: the caller fills it once, then starts it. Once the device is gone or the stream broke,
// every call fails.
class RenderStream {
 public:
  virtual ~RenderStream() = default;
  // buffer_frames: the frames the device buffer holds.
  virtual std::uint32_t buffer_frames() const = 0;
  // room: the frames that can be written now, at most buffer_frames().
  [[nodiscard]] virtual PlaybackResult<std::uint32_t> room() = 0;
  // write: appends whole frames of the device's format, no more than room() answered.
  [[nodiscard]] virtual PlaybackResult<void> write(std::span<const std::byte> frames) = 0;
  // start: the device begins to play what was written.
  [[nodiscard]] virtual PlaybackResult<void> start() = 0;
};

// PlaybackProblem: why a converted stream stopped. DeviceNotAvailable: the device is gone; StreamInvalidated:
// the stream can no longer play and must be made anew; Other: anything else (the stream may go on).
enum class PlaybackProblem : std::uint8_t { DeviceNotAvailable, StreamInvalidated, Other };

// ConvertedCallbacks: called on the audio system's own thread, one call at a time; they must not block for
// long and must not call back into the AudioPlayback.
struct ConvertedCallbacks {
  // on_fill: fill these interleaved samples (every one of them) with what plays next.
  std::function<void(std::span<float> interleaved)> on_fill;
  std::function<void(PlaybackProblem problem)> on_problem;
};

// AudioPlayback: the output devices of this system for playing. Implementations are thread-safe. Listing
// failures are errors of kind Unavailable with the audio system's own text.
class AudioPlayback {
 public:
  virtual ~AudioPlayback() = default;

  // outputs: the output devices in the system's order; `name` is the name users see (empty when the device
  // has none).
  [[nodiscard]] virtual Result<std::vector<AudioDevice>> outputs() = 0;
  // default_output: the system's default output device; nullopt when there is none.
  [[nodiscard]] virtual Result<std::optional<AudioDevice>> default_output() = 0;
  // present: whether the device exists and can play now. Fails only when the system cannot be asked.
  [[nodiscard]] virtual Result<bool> present(const std::string& device_id) = 0;
  // device_class: what kind of output the device is. Fails when there is no such device or the system
  // cannot be asked.
  [[nodiscard]] virtual Result<DeviceClass> device_class(const std::string& device_id) = 0;
  // device_format: the device's own format.
  [[nodiscard]] virtual PlaybackResult<DeviceFormat> device_format(const std::string& device_id) = 0;
  // open_render: a stopped render stream on the device in `format` (its device_format, whose encoding is not
  // Other). `on_room` is called (on the audio system's own thread; it must not block) whenever room has
  // grown, until the stream is destroyed.
  [[nodiscard]] virtual PlaybackResult<std::unique_ptr<RenderStream>> open_render(const std::string& device_id,
                                                                                  const DeviceFormat& format,
                                                                                  std::function<void()> on_room) = 0;
  // open_converted: a playing stream of 32-bit float samples on the device, `channels` interleaved at
  // `rate`. Once the returned stream is destroyed no callback runs any more.
  [[nodiscard]] virtual PlaybackResult<std::unique_ptr<AudioStream>> open_converted(const std::string& device_id,
                                                                                    std::uint16_t channels,
                                                                                    std::uint32_t rate,
                                                                                    ConvertedCallbacks callbacks) = 0;
};

}  // namespace tavro::platform
