// FakeWebcams: scripted capture devices for tests. The test adds devices (a name, the modes offered, the picture
// handed out and how often), makes opens or reads fail, unplugs a device and counts its live streams. Pictures
// arrive on the given clock, one every `period`, so a ManualClock decides when. See "platform/webcams.h".
//
//   base::ManualClock clock;
//   FakeWebcams webcams(clock);
//   webcams.add("/dev/video0", {.name = "USB Video", .output = {2, 2, 8}, .picture = bytes});
//   ... code under test opens and reads ...
//   webcams.unplug("/dev/video0");         // reads fail as gone, devices() no longer lists it
//   EXPECT_EQ(webcams.streams("/dev/video0"), 0u);
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/webcams.h"

namespace tavro::platform {

// FakeWebcam: one scripted device.
struct FakeWebcam {
  std::string name = {};
  std::vector<WebcamMode> modes = {};
  WebcamOutput output = {};
  std::vector<std::uint8_t> picture = {};                 // every read hands these bytes
  base::Duration period = std::chrono::milliseconds(33);  // one picture this often
  std::optional<std::string> open_error = std::nullopt;   // open fails with kind Io and this text
};

// FakeWebcams: thread-safe; must outlive its streams; `clock` must outlive it.
class FakeWebcams final : public Webcams {
 public:
  explicit FakeWebcams(base::Clock& clock) : clock_(clock) {}

  // add: a device at `node` (replacing one there); devices are listed in node order.
  void add(const std::string& node, FakeWebcam webcam);
  // unplug: the device goes: it is no longer listed and its streams' reads fail as gone.
  void unplug(const std::string& node);
  // fail_listing: devices() fails with kind Io and `text`; none lets it work again.
  void fail_listing(std::optional<std::string> text);

  // streams: the device's streams open now. opens: how often it was opened. opened_mode: the mode of its last
  // open (none: opened without one, or never).
  std::size_t streams(const std::string& node) const;
  std::size_t opens(const std::string& node) const;
  std::optional<WebcamMode> opened_mode(const std::string& node) const;

  Result<std::vector<WebcamNode>> devices() override;
  Result<std::vector<WebcamMode>> modes(const std::string& node) override;
  Result<std::unique_ptr<WebcamStream>> open(const std::string& node, const std::optional<WebcamMode>& mode) override;

 private:
  friend class FakeWebcamStream;
  struct Device {
    FakeWebcam script;
    bool present = true;
    std::uint64_t generation = 0;
    std::size_t streams = 0;
    std::size_t opens = 0;
    std::optional<WebcamMode> opened_mode;
  };
  // read: for a stream of `generation` whose last picture came at `last`: the picture, none, or gone.
  Result<std::optional<std::vector<std::uint8_t>>> read(const std::string& node, std::uint64_t generation,
                                                        base::SteadyTime& last, base::Duration wait);
  void close(const std::string& node);

  base::Clock& clock_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Device> devices_;
  std::optional<std::string> listing_error_;
  std::uint64_t generations_ = 0;
};

}  // namespace tavro::platform
