// A scripted AudioPlayback for tests, driven by a manual clock. See "platform/playback.h".
//
// A render stream's device takes its frames in real time on the clock: once started, it plays `rate` frames
// per second of the clock out of its buffer, and room is what the buffer has free. A stalled device takes
// nothing. A converted stream is filled when the test pulls frames from it. Everything written or filled is
// kept per device, in the device's format, for the test to read back.
//
//   tavro::base::ManualClock clock;
//   tavro::platform::FakePlayback playback(clock);
//   playback.set_devices({{.id = "hp", .name = "Headphones", .device_class = DeviceClass::Personal}});
//   playback.set_default("hp");
//   ... code under test writes ...
//   clock.advance(std::chrono::milliseconds(100));
//   std::vector<std::byte> heard = playback.written("hp");
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "platform/playback.h"

namespace tavro::platform {

// FakeOutputDevice: one scripted output device.
struct FakeOutputDevice {
  std::string id;
  std::string name;
  DeviceClass device_class = DeviceClass::Unclassified;
  DeviceFormat format{DeviceEncoding::F32, "float32le", 2, 48000, kSpeakerFrontLeft | kSpeakerFrontRight};
  std::uint32_t buffer_frames = 1920;  // 40 ms at 48 kHz
};

class FakePlayback final : public AudioPlayback {
 public:
  explicit FakePlayback(base::ManualClock& clock);
  ~FakePlayback() override;

  // set_devices: replaces the devices; the streams of devices that are gone fail from now on ("the device
  // was removed"), and a converted stream reports DeviceNotAvailable.
  void set_devices(std::vector<FakeOutputDevice> devices);
  // unplug: removes one device, as set_devices without it.
  void unplug(const std::string& id);
  // set_default: the default output (nullopt: none). It may name a device that is not listed.
  void set_default(std::optional<std::string> id);
  // set_busy: while set, opening any stream on the device fails as busy.
  void set_busy(const std::string& id, bool busy);
  // stall: a stalled device takes no more frames from its render streams' buffers.
  void stall(const std::string& id, bool stalled);
  // fail_all: while set, every listing and query fails with this error.
  void fail_all(std::optional<Error> error);
  // fail_renders: while set, open_render fails with this failure (the converted stream still opens).
  void fail_renders(std::optional<PlaybackFailure> failure);
  // fail_converted: while set, open_converted fails with this failure.
  void fail_converted(std::optional<PlaybackFailure> failure);

  // pull: every converted stream of the device fills `frames` frames now; what it filled is kept.
  void pull(const std::string& id, std::uint32_t frames);
  // report: every converted stream of the device reports `problem`.
  void report(const std::string& id, PlaybackProblem problem);

  // written: the bytes written to (render) or filled by (converted: f32) the device's streams so far.
  std::vector<std::byte> written(const std::string& id) const;
  // opened: the streams opened on the device so far, render and converted.
  std::size_t opened_renders(const std::string& id) const;
  std::size_t opened_converted(const std::string& id) const;
  // open_now: the streams of any kind not destroyed yet.
  std::size_t open_now() const;

  Result<std::vector<AudioDevice>> outputs() override;
  Result<std::optional<AudioDevice>> default_output() override;
  Result<bool> present(const std::string& device_id) override;
  Result<DeviceClass> device_class(const std::string& device_id) override;
  PlaybackResult<DeviceFormat> device_format(const std::string& device_id) override;
  PlaybackResult<std::unique_ptr<RenderStream>> open_render(const std::string& device_id, const DeviceFormat& format,
                                                            std::function<void()> on_room) override;
  PlaybackResult<std::unique_ptr<AudioStream>> open_converted(const std::string& device_id, std::uint16_t channels,
                                                              std::uint32_t rate,
                                                              ConvertedCallbacks callbacks) override;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace tavro::platform
