// Webcams: the video capture devices of the machine, listed by name, asked for the picture modes they offer,
// and opened for a stream of BGRA pictures (on Linux the V4L2 capture nodes). See "platform/processes.h" for
// how the platform layer is arranged; the fake is in "platform/fake/fake_webcams.h".
//
//   auto nodes = webcams.devices();                          // every capture node, this program's camera too
//   auto modes = webcams.modes(nodes->front().node);
//   auto stream = webcams.open(nodes->front().node, modes->front());
//   auto picture = (*stream)->read(std::chrono::milliseconds(100));   // none: nothing came in that time
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/error.h"

namespace tavro::platform {

// WebcamNode: one capture device: its path and its name ("" when the device gives none, or one not UTF-8).
struct WebcamNode {
  std::string node;
  std::string name;

  friend bool operator==(const WebcamNode&, const WebcamNode&) = default;
};

// WebcamMode: a picture size the device offers with its rate, rate_num / rate_den frames a second, in the
// device's own pixel format (a V4L2 four-character code; 0: whichever the device has).
struct WebcamMode {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t rate_num = 30;
  std::uint32_t rate_den = 1;
  std::uint32_t pixel_format = 0;

  friend bool operator==(const WebcamMode&, const WebcamMode&) = default;
};

// WebcamOutput: the pictures a stream hands out: width x height BGRA pixels, rows `stride` bytes apart
// (negative: the picture is stored bottom-up, the buffer starting with its last row).
struct WebcamOutput {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t stride = 0;

  friend bool operator==(const WebcamOutput&, const WebcamOutput&) = default;
};

// WebcamStream: an opened device, streaming until it is dropped. One thread at a time.
class WebcamStream {
 public:
  virtual ~WebcamStream() = default;

  virtual WebcamOutput output() const = 0;
  // read: waits at most `wait` for the next picture and answers its bytes (valid until the next read; possibly
  // shorter than a whole picture), or none when nothing came in that time. A device that has gone fails with
  // kind NotFound, any other failure with kind Io and the system's text.
  [[nodiscard]] virtual Result<std::optional<std::span<const std::uint8_t>>> read(base::Duration wait) = 0;
};

// Webcams: lists and opens the capture devices. Thread-safe.
class Webcams {
 public:
  virtual ~Webcams() = default;

  // devices: every node offering video capture, in the system's order.
  [[nodiscard]] virtual Result<std::vector<WebcamNode>> devices() = 0;
  // modes: the sizes and rates `node` offers, in the device's order.
  [[nodiscard]] virtual Result<std::vector<WebcamMode>> modes(const std::string& node) = 0;
  // open: starts streaming `node`, in `mode` when given (a mode the device refuses leaves its own).
  [[nodiscard]] virtual Result<std::unique_ptr<WebcamStream>> open(const std::string& node,
                                                                   const std::optional<WebcamMode>& mode) = 0;
};

}  // namespace tavro::platform
