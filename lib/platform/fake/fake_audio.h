// A scripted audio system for tests, driven by a manual clock. See "platform/audio.h".
//
// The test sets the devices and the defaults, then moves time with play(): every open stream receives its
// device's buffers when their time comes (one buffer of `buffer_frames` frames every buffer_frames / rate
// seconds after the stream opened), unless its device is stalled. Streams can be made to fail, to report an
// xrun or to deliver a burst of buffers at once; device and default changes notify the watchers. Buffers and
// notices are delivered on the thread that calls play() and the other scripting calls.
//
//   tavro::base::ManualClock clock;
//   tavro::platform::FakeAudioSystem audio(clock);
//   audio.set_devices(AudioDirection::Input, {{.id = "mic-1", .name = "USB Microphone",
//                                               .format = {SampleFormat::I16, 1, 16000}}});
//   audio.set_default(AudioDirection::Input, "mic-1");
//   start_code_under_test(audio, clock);
//   audio.wait_opens(1, std::chrono::seconds(5));
//   audio.play(std::chrono::milliseconds(100), [&] { clock.await_waiters(1); });
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "platform/audio.h"

namespace tavro::platform {

// FakeAudioDevice: one scripted device.
struct FakeAudioDevice {
  std::string id;
  std::string name;
  StreamFormat format{SampleFormat::F32, 2, 48000};  // what default_format answers
  std::uint32_t buffer_frames = 480;                 // frames per delivered buffer
  // The sound at a frame (counted from the stream's start) and channel, in -1..1 (clamped), converted to the
  // stream's format. Empty: silence.
  std::function<double(std::uint64_t frame, std::uint16_t channel)> signal;
};

// FakeAudioSystem: thread-safe; the code under test may call it from any thread while the test scripts it.
class FakeAudioSystem final : public AudioSystem {
 public:
  explicit FakeAudioSystem(base::ManualClock& clock);
  ~FakeAudioSystem() override;

  // set_devices: replaces the devices of a direction and notifies Devices. Streams of devices that are gone
  // report a problem {false, "the device was removed"} and stop.
  void set_devices(AudioDirection direction, std::vector<FakeAudioDevice> devices);
  // set_default: the default device of a direction (nullopt: none) and a Defaults notice. The id may name a
  // device of the other direction (an output device's loopback as the default input).
  void set_default(AudioDirection direction, std::optional<std::string> id);
  // fail_all: while set, every call of the AudioSystem fails with this error (the server is unreachable).
  void fail_all(std::optional<Error> error);
  // fail_opens: while set, open_stream fails with this error.
  void fail_opens(std::optional<Error> error);

  // play: moves the clock forward by `d` (in steps to each due buffer) and delivers the buffers that come
  // due. After each step of the clock and before the buffers of that instant are delivered, `after_step` runs
  // (typically clock.await_waiters(1), to let the code under test settle at the new time).
  void play(base::Duration d, const std::function<void()>& after_step = {});
  // stall: a stalled device delivers nothing (its buffers are lost, not kept); resuming goes on with the
  // buffer due next.
  void stall(const std::string& id, bool stalled);
  // burst: every open stream of the device receives `buffers` more buffers at once, now.
  void burst(const std::string& id, std::size_t buffers);
  // deliver: every open stream of the device receives these exact bytes, now.
  void deliver(const std::string& id, const std::vector<std::byte>& bytes);
  // fail_stream: the device's open streams report {false, text} and stop delivering.
  void fail_stream(const std::string& id, const std::string& text);
  // xrun: the device's open streams report {true, "overrun"} and go on.
  void xrun(const std::string& id);

  // open_attempts: every open_stream call so far (device id and clock time), in order.
  struct OpenAttempt {
    std::string device_id;
    base::SteadyTime at;
    bool opened = false;
  };
  std::vector<OpenAttempt> open_attempts() const;
  // opened_count: the open_stream calls that succeeded.
  std::size_t opened_count() const;
  // running_count: the streams open now (opened and not destroyed, failed or removed).
  std::size_t running_count() const;
  // wait_opens: blocks until `n` streams have been opened in total or `timeout` passes (real time: this
  // waits for another thread, not for a timer rule); returns whether they were.
  bool wait_opens(std::size_t n, base::Duration timeout) const;
  // wait_attempts: the same for open_stream calls, successful or not.
  bool wait_attempts(std::size_t n, base::Duration timeout) const;

  [[nodiscard]] Result<std::vector<AudioDevice>> devices(AudioDirection direction) override;
  [[nodiscard]] Result<std::optional<AudioDevice>> default_device(AudioDirection direction) override;
  [[nodiscard]] Result<StreamFormat> default_format(AudioDirection direction, const std::string& device_id) override;
  [[nodiscard]] Result<std::unique_ptr<AudioStream>> open_stream(AudioDirection direction, const std::string& device_id,
                                                                 const StreamFormat& format,
                                                                 StreamCallbacks callbacks) override;
  [[nodiscard]] Result<std::unique_ptr<AudioWatch>> watch(std::function<void(AudioChange change)> on_change) override;

  struct StreamState;
  struct WatchState;

 private:
  std::vector<FakeAudioDevice>& list(AudioDirection direction);
  const FakeAudioDevice* find_device(AudioDirection direction, const std::string& id) const;
  std::vector<std::shared_ptr<StreamState>> streams_of(const std::string& id);
  void notify(AudioChange change);

  base::ManualClock& clock_;
  mutable std::mutex mutex_;
  mutable std::condition_variable opened_changed_;
  std::vector<FakeAudioDevice> inputs_;
  std::vector<FakeAudioDevice> outputs_;
  std::optional<std::string> default_input_;
  std::optional<std::string> default_output_;
  std::optional<Error> fail_all_;
  std::optional<Error> fail_opens_;
  std::map<std::string, bool> stalled_;
  std::vector<std::weak_ptr<StreamState>> streams_;
  std::vector<std::weak_ptr<WatchState>> watches_;
  std::vector<OpenAttempt> attempts_;
  std::size_t opened_ = 0;
};

}  // namespace tavro::platform
