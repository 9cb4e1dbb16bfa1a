// The loopback camera: a video device that other applications open as a camera, with this program as its one
// writer (on Linux a v4l2loopback node). See "platform/processes.h" for how the platform layer is arranged; the
// fake is in "platform/fake/fake_loopback_camera.h".
//
// The device hands its readers whole frames, so a reader never sees half a frame and the writer needs no lock of
// its own. What travels back from the readers is their number, where the driver tells it.
//
//   auto node = camera.find("Tavro Camera");                 // the node whose device name is exactly that
//   if (!node) return report(node.error().message);          // "no such device"
//   auto writer = camera.attach(*node, {.width = 1280, .height = 720, .pixels = PixelFormat::Nv12,
//                                       .bytes_per_line = 1280}, reader_setup);
//   if (writer) (*writer)->write_frame(frame);               // detached when *writer is dropped
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tavro::platform {

// kNoSuchDevice: the failure of a find with no node of that name.
inline constexpr std::string_view kNoSuchDevice = "no such device";

enum class PixelFormat { Nv12, Other };

// VideoFormat: what the writer's frames are.
struct VideoFormat {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PixelFormat pixels = PixelFormat::Nv12;
  std::uint32_t bytes_per_line = 0;

  friend bool operator==(const VideoFormat&, const VideoFormat&) = default;
};

// ReaderSetup: what the device gives its readers besides the writer's frames, set when a writer attaches.
struct ReaderSetup {
  std::uint32_t frames_per_second = 30;          // the rate readers are offered
  bool repeat_last_frame = true;                 // a late writer's last frame is repeated at that rate
  std::uint32_t stale_ms = 0;                    // a frame this much older is replaced by stale_picture; 0: never
  std::vector<std::uint8_t> stale_picture = {};  // one whole frame of the attached format

  friend bool operator==(const ReaderSetup&, const ReaderSetup&) = default;
};

// LoopbackWriter: the attached writer of one node. Dropping it detaches from the node (failures ignored).
// One thread at a time.
class LoopbackWriter {
 public:
  virtual ~LoopbackWriter() = default;

  // write_frame: hands `bytes`, one whole frame of the attached format, to the readers. A node that has gone
  // fails with kind NotFound; any other failure with kind Io and the system's text.
  [[nodiscard]] virtual Result<void> write_frame(std::span<const std::uint8_t> bytes) = 0;
  // readers: how many readers the node has now; none when the driver does not tell.
  virtual std::optional<std::uint32_t> readers() = 0;
};

// AttachFailure: why an attach failed. Open: the node could not be opened or is no loopback device (the text is
// the system's); OtherFormat: the node keeps a format that another program set, unlike the one asked for.
enum class AttachFailure { Open, OtherFormat };

struct AttachError {
  AttachFailure failure = AttachFailure::Open;
  std::string text;

  friend bool operator==(const AttachError&, const AttachError&) = default;
};

// LoopbackCamera: finds loopback nodes and attaches writers to them. Thread-safe.
class LoopbackCamera {
 public:
  virtual ~LoopbackCamera() = default;

  // find: the node (a device path) whose device name is exactly `label`; kind NotFound with kNoSuchDevice
  // when there is none.
  [[nodiscard]] virtual Result<std::string> find(std::string_view label) = 0;
  // attach: a writer of `format` frames on `node`, the device set up for its readers as `setup` says. Nothing
  // is written by attaching. The device's own permissions decide who may attach; this adds no access of its own.
  [[nodiscard]] virtual std::expected<std::unique_ptr<LoopbackWriter>, AttachError> attach(
      const std::string& node, const VideoFormat& format, const ReaderSetup& setup) = 0;
};

}  // namespace tavro::platform
